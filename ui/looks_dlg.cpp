/*
 * Builds a form over algorithm_ and params_ and moves values between the two. The constructor
 * makes the controls with their ranges, connects the signals and then fills the controls through
 * writeControls. OK goes through accept, which runs readControls before the dialog closes;
 * cancelling leaves the copies as they were. The combo boxes carry no data with their items: an
 * item's index is its value, so the order of the items matters. While the dialog is open, the hold
 * box is enabled according to the chosen algorithm and the bar box according to the chosen fit.
 */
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

#include <optional>

namespace {

// The algorithms' whole names, in the table (imaging/binarise.cpp), have
// their own context: the window's radios have room for short names only.
constexpr char kAlgorithmContext[] = "GlyphexLooks";
// readControls casts the chosen index to OutputFit and writeControls casts back, so these labels
// must stand in the order of the enum's values. A label added here also needs the count passed to
// choiceBox raised.
constexpr const char* kFitLabels[] = {QT_TRANSLATE_NOOP("Glyphex", "拉伸"),
                                      QT_TRANSLATE_NOOP("Glyphex", "适应 (保持比例, 加边)"),
                                      QT_TRANSLATE_NOOP("Glyphex", "填充 (保持比例, 裁剪)")};
// Index 0 stands for bar level 0 and index 1 for 255; readControls and writeControls both rely on
// that order.
constexpr const char* kBarLabels[] = {QT_TRANSLATE_NOOP("Glyphex", "黑色"),
                                      QT_TRANSLATE_NOOP("Glyphex", "白色")};

// A field's accessible name and tooltip; %1 in the tooltip is the setting's range.
void describe(QWidget* w, const char* name, const char* tip,
              std::optional<Setting> range = std::nullopt) {
    QString text = uiText(tip);
    // Texts without a range skip arg(), as they hold no %1 to fill.
    if (range) text = text.arg(QString::fromStdString(rangeText(settingSpec(*range))));
    // With a null name the accessible name is not set, and Qt falls back to the control's own
    // text; the check box and the buttons are described that way.
    if (name) w->setAccessibleName(uiText(name));
    w->setToolTip(text);
    w->setAccessibleDescription(text);
}

// The limits come from settingSpec, the same source as the range in the tooltip, so the box and
// its description agree.
QDoubleSpinBox* numberBox(Setting which, int decimals, double step, const char* name,
                          QWidget* parent) {
    const SettingSpec& spec = settingSpec(which);
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(spec.min, spec.max);
    // The box rounds what it is given to this many decimals: with 2, a contrast of 1.234 is held
    // as 1.23, and readControls takes back 1.23.
    box->setDecimals(decimals);
    box->setSingleStep(step);
    return box;
}

// labels arrives as a bare pointer, so count must not exceed the length of the array behind it.
QComboBox* choiceBox(const char* const* labels, int count, const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < count; ++i) box->addItem(uiText(labels[i]));
    return box;
}

// Items are added from 0 up to algorithmCount() - 1, which makes each index the BinariseAlgorithm
// value that enableHold and readControls cast it to.
QComboBox* algorithmChoice(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("algorithmBox"));
    for (int i = 0; i < algorithmCount(); ++i)
        box->addItem(QCoreApplication::translate(
            kAlgorithmContext, algorithmOf(static_cast<BinariseAlgorithm>(i)).label));
    return box;
}

}  // namespace

CLooksDlg::CLooksDlg(BinariseAlgorithm algorithm, const OutputParams& params, QWidget* parent)
    : QDialog(parent), algorithm_(algorithm), params_(params) {
    // CustomizeWindowHint turns off the default decorations, so the title, system menu and close
    // button have to be named one by one.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(uiText(kLooksCaption));
    setWindowIcon(QIcon(QStringLiteral(":/glyphex/glyphex.png")));

    algorithmBox_ = algorithmChoice(this);
    hold_ = new QSpinBox(this);
    hold_->setObjectName(QStringLiteral("holdBox"));
    // The spec's limits are cast because this box, unlike the tone boxes, works in whole numbers.
    const SettingSpec& hold = settingSpec(Setting::HoldBand);
    hold_->setRange(static_cast<int>(hold.min), static_cast<int>(hold.max));
    brightness_ = numberBox(Setting::Brightness, 0, 5, "brightnessBox", this);
    contrast_ = numberBox(Setting::Contrast, 2, 0.05, "contrastBox", this);
    gamma_ = numberBox(Setting::Gamma, 2, 0.05, "gammaBox", this);
    autoLevels_ =
        new QCheckBox(uiText(QT_TRANSLATE_NOOP("Glyphex", "自动色阶 (拉伸 1%..99%)")), this);
    autoLevels_->setObjectName(QStringLiteral("autoLevelsBox"));
    fit_ = choiceBox(kFitLabels, 3, "fitBox", this);
    bar_ = choiceBox(kBarLabels, 2, "barBox", this);

    // Giving the layout the dialog as its parent installs it there, so the rows added below need
    // no further placing.
    auto* form = new QFormLayout(this);
    form->addRow(uiText(QT_TRANSLATE_NOOP("Glyphex", "算法:")), algorithmBox_);
    form->addRow(uiText(QT_TRANSLATE_NOOP("Glyphex", "保持带宽 (防闪烁, 0 为关):")), hold_);
    form->addRow(uiText(QT_TRANSLATE_NOOP("Glyphex", "亮度:")), brightness_);
    form->addRow(uiText(QT_TRANSLATE_NOOP("Glyphex", "对比度:")), contrast_);
    form->addRow(uiText(QT_TRANSLATE_NOOP("Glyphex", "伽马:")), gamma_);
    form->addRow(QString(), autoLevels_);
    form->addRow(uiText(QT_TRANSLATE_NOOP("Glyphex", "输出适应:")), fit_);
    form->addRow(uiText(QT_TRANSLATE_NOOP("Glyphex", "边框颜色:")), bar_);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(uiText(kOkText), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(uiText(kCancelText), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    form->addRow(buttons);
    // clang-format off
    describe(algorithmBox_, QT_TRANSLATE_NOOP("Glyphex", "二值化算法"),
             QT_TRANSLATE_NOOP("Glyphex", "把灰度画面变成黑白的算法"));
    describe(hold_, QT_TRANSLATE_NOOP("Glyphex", "保持带宽 (灰阶)"),
             QT_TRANSLATE_NOOP("Glyphex", "像素的值离分界不超过这个带宽时保持上一帧的颜色, 防止静止画面闪烁; 范围 %1, 0 为关; 只用于 Floyd-Steinberg、Atkinson 和 Sierra Lite"),
             Setting::HoldBand);
    describe(brightness_, QT_TRANSLATE_NOOP("Glyphex", "亮度"),
             QT_TRANSLATE_NOOP("Glyphex", "加到每个灰阶上的亮度; 范围 %1"), Setting::Brightness);
    describe(contrast_, QT_TRANSLATE_NOOP("Glyphex", "对比度"),
             QT_TRANSLATE_NOOP("Glyphex", "以中灰为中心的对比度倍数; 范围 %1"), Setting::Contrast);
    describe(gamma_, QT_TRANSLATE_NOOP("Glyphex", "伽马"),
             QT_TRANSLATE_NOOP("Glyphex", "伽马, 大于 1 时中间调变亮; 范围 %1"), Setting::Gamma);
    describe(autoLevels_, nullptr,
             QT_TRANSLATE_NOOP("Glyphex", "把每帧 1% 到 99% 的灰阶拉伸到全范围"));
    describe(fit_, QT_TRANSLATE_NOOP("Glyphex", "输出适应"),
             QT_TRANSLATE_NOOP("Glyphex", "画面如何放进输出尺寸: 拉伸, 保持比例加边, 或保持比例裁剪"));
    describe(bar_, QT_TRANSLATE_NOOP("Glyphex", "边框颜色"),
             QT_TRANSLATE_NOOP("Glyphex", "适应时所加边框的颜色"));
    describe(ok_, nullptr, QT_TRANSLATE_NOOP("Glyphex", "采用这些设置"));
    describe(cancel, nullptr, QT_TRANSLATE_NOOP("Glyphex", "设置保持不变"));
    // clang-format on
    connect(buttons, &QDialogButtonBox::accepted, this, &CLooksDlg::accept);
    // Cancel goes to reject, which does not read the controls, so algorithm() and params() still
    // return what they held before.
    connect(buttons, &QDialogButtonBox::rejected, this, &CLooksDlg::reject);
    // The new index is ignored; enableHold reads it from the box, so writeControls can call it
    // too.
    connect(algorithmBox_, &QComboBox::currentIndexChanged, this, [this] { enableHold(); });
    connect(fit_, &QComboBox::currentIndexChanged, this,
            [this] { bar_->setEnabled(fit_->currentIndex() == static_cast<int>(OutputFit::Fit)); });

    // Runs after the ranges are set, as a spin box clamps a value to the range it has at that
    // moment: a new QSpinBox goes from 0 to 99 and would cut a larger one.
    writeControls();
}

void CLooksDlg::enableHold() {
    // Only the classic diffusions hold a colour.
    const auto chosen = static_cast<BinariseAlgorithm>(algorithmBox_->currentIndex());
    hold_->setEnabled(algorithmOf(chosen).holds);
}

void CLooksDlg::readControls() {
    // No choice (an algorithm outside the table) keeps the window's.
    if (algorithmBox_->currentIndex() >= 0)
        algorithm_ = static_cast<BinariseAlgorithm>(algorithmBox_->currentIndex());
    // Disabled boxes are read as well, so the hold band survives a switch to an algorithm that
    // does not use it, and the bar level a switch to another fit.
    params_.holdBand = hold_->value();
    params_.brightness = brightness_->value();
    params_.contrast = contrast_->value();
    params_.gamma = gamma_->value();
    params_.autoLevels = autoLevels_->isChecked();
    params_.fit = static_cast<OutputFit>(fit_->currentIndex());
    // Only the two ends can come out of the dialog: a level of 200 is shown as white and read back
    // as 255, one of 100 as black and read back as 0.
    params_.barLevel = bar_->currentIndex() == 1 ? 255 : 0;
}

void CLooksDlg::writeControls() {
    const int index = static_cast<int>(algorithm_);
    // An index of -1 clears the selection, so an algorithm without an entry is not shown as a
    // different one, and readControls then leaves algorithm_ alone.
    algorithmBox_->setCurrentIndex(index >= 0 && index < algorithmCount() ? index : -1);
    hold_->setValue(params_.holdBand);
    brightness_->setValue(params_.brightness);
    contrast_->setValue(params_.contrast);
    gamma_->setValue(params_.gamma);
    autoLevels_->setChecked(params_.autoLevels);
    fit_->setCurrentIndex(static_cast<int>(params_.fit));
    bar_->setCurrentIndex(params_.barLevel >= 128 ? 1 : 0);
    // Called directly because setCurrentIndex signals only a change: a box already at index 0 that
    // is set to 0 stays silent. Without this line and the next, the hold and bar boxes could start
    // enabled when the values call for the opposite.
    enableHold();
    bar_->setEnabled(fit_->currentIndex() == static_cast<int>(OutputFit::Fit));
}

// The controls are read first, since QDialog::accept ends exec() and emits accepted, after which a
// caller may take algorithm() and params().
void CLooksDlg::accept() {
    readControls();
    QDialog::accept();
}
