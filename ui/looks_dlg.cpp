#include "ui/looks_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include "core/setting_specs.h"
#include "imaging/binarise.h"
#include "types/output_fit.h"
#include "ui/ui_texts.h"

namespace {

// The labels in the table's order (BinariseAlgorithm).
constexpr const char* kAlgorithmLabels[kAlgorithmCount] = {
    "四向误差扩散",      "标准误差扩散",         "多阀值帧",     "阀值",
    "有序抖动 2×2",      "有序抖动 4×4",         "有序抖动 8×8", "Floyd-Steinberg 误差扩散",
    "Atkinson 误差扩散", "Sierra Lite 误差扩散",
};
constexpr const char* kFitLabels[] = {"拉伸", "适应 (保持比例, 加边)", "填充 (保持比例, 裁剪)"};
constexpr const char* kBarLabels[] = {"黑色", "白色"};

QDoubleSpinBox* numberBox(Setting which, int decimals, double step, const char* name,
                          QWidget* parent) {
    const SettingSpec& spec = settingSpec(which);
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(spec.min, spec.max);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    return box;
}

QComboBox* choiceBox(const char* const* labels, int count, const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < count; ++i) box->addItem(QString::fromUtf8(labels[i]));
    return box;
}

}  // namespace

CLooksDlg::CLooksDlg(BinariseAlgorithm algorithm, const OutputParams& params, QWidget* parent)
    : QDialog(parent), algorithm_(algorithm), params_(params) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(kLooksCaption));
    setWindowIcon(QIcon(QStringLiteral(":/glyphex/glyphex.png")));

    algorithmBox_ = choiceBox(kAlgorithmLabels, kAlgorithmCount, "algorithmBox", this);
    hold_ = new QSpinBox(this);
    hold_->setObjectName(QStringLiteral("holdBox"));
    const SettingSpec& hold = settingSpec(Setting::HoldBand);
    hold_->setRange(static_cast<int>(hold.min), static_cast<int>(hold.max));
    brightness_ = numberBox(Setting::Brightness, 0, 5, "brightnessBox", this);
    contrast_ = numberBox(Setting::Contrast, 2, 0.05, "contrastBox", this);
    gamma_ = numberBox(Setting::Gamma, 2, 0.05, "gammaBox", this);
    autoLevels_ = new QCheckBox(QString::fromUtf8("自动色阶 (拉伸 1%..99%)"), this);
    autoLevels_->setObjectName(QStringLiteral("autoLevelsBox"));
    fit_ = choiceBox(kFitLabels, 3, "fitBox", this);
    bar_ = choiceBox(kBarLabels, 2, "barBox", this);

    auto* form = new QFormLayout(this);
    form->addRow(QString::fromUtf8("算法:"), algorithmBox_);
    form->addRow(QString::fromUtf8("保持带宽 (防闪烁, 0 为关):"), hold_);
    form->addRow(QString::fromUtf8("亮度:"), brightness_);
    form->addRow(QString::fromUtf8("对比度:"), contrast_);
    form->addRow(QString::fromUtf8("伽马:"), gamma_);
    form->addRow(QString(), autoLevels_);
    form->addRow(QString::fromUtf8("输出适应:"), fit_);
    form->addRow(QString::fromUtf8("边框颜色:"), bar_);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLooksDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLooksDlg::reject);
    connect(algorithmBox_, &QComboBox::currentIndexChanged, this, [this] { enableHold(); });
    connect(fit_, &QComboBox::currentIndexChanged, this,
            [this] { bar_->setEnabled(fit_->currentIndex() == static_cast<int>(OutputFit::Fit)); });

    writeControls();
}

void CLooksDlg::enableHold() {
    // Only the classic diffusions hold a colour.
    const auto chosen = static_cast<BinariseAlgorithm>(algorithmBox_->currentIndex());
    hold_->setEnabled(classicKernelOf(binariseFnOf(chosen)).has_value());
}

void CLooksDlg::readControls() {
    // No choice (an algorithm outside the table) keeps the window's.
    if (algorithmBox_->currentIndex() >= 0)
        algorithm_ = static_cast<BinariseAlgorithm>(algorithmBox_->currentIndex());
    params_.holdBand = hold_->value();
    params_.brightness = brightness_->value();
    params_.contrast = contrast_->value();
    params_.gamma = gamma_->value();
    params_.autoLevels = autoLevels_->isChecked() ? 1 : 0;
    params_.fit = fit_->currentIndex();
    params_.barLevel = bar_->currentIndex() == 1 ? 255 : 0;
}

void CLooksDlg::writeControls() {
    const int index = static_cast<int>(algorithm_);
    algorithmBox_->setCurrentIndex(index >= 0 && index < kAlgorithmCount ? index : -1);
    hold_->setValue(params_.holdBand);
    brightness_->setValue(params_.brightness);
    contrast_->setValue(params_.contrast);
    gamma_->setValue(params_.gamma);
    autoLevels_->setChecked(params_.autoLevels != 0);
    fit_->setCurrentIndex(params_.fit >= 0 && params_.fit < 3 ? params_.fit : 0);
    bar_->setCurrentIndex(params_.barLevel >= 128 ? 1 : 0);
    enableHold();
    bar_->setEnabled(fit_->currentIndex() == static_cast<int>(OutputFit::Fit));
}

void CLooksDlg::accept() {
    readControls();
    QDialog::accept();
}
