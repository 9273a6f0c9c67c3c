#include "ui/panel_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/output_form.h"
#include "core/presets.h"
#include "core/rule_code.h"
#include "ui/panel_texts.h"
#include "ui/ui_texts.h"

CPanelDlg::CPanelDlg(bool mark, const CArrayStyle& cArray, QWidget* parent) : QDialog(parent) {
    setWindowTitle(uiText(kPanelCaption));
    presetBox_ = new QComboBox(this);
    presetBox_->setObjectName(QStringLiteral("presetBox"));
    presetBox_->addItem(uiText(kPanelNoPreset));
    for (const PanelPreset& p : panelPresets()) {
        presetBox_->addItem(
            QStringLiteral("%1  (%2, %3x%4)")
                .arg(QString::fromUtf8(p.name), QString::fromStdString(ruleCode(p.rule)))
                .arg(p.width)
                .arg(p.height));
    }
    markBox_ = new QCheckBox(uiText(kPanelMarkBox), this);
    markBox_->setObjectName(QStringLiteral("markBox"));
    markBox_->setChecked(mark);
    // Frames for a panel carry no mark unless the user ticks it again.
    connect(presetBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index > 0) markBox_->setChecked(false);
    });
    okButton_ = new QPushButton(uiText(kPanelOk), this);
    okButton_->setDefault(true);
    auto* cancel = new QPushButton(uiText(kPanelCancel), this);
    presetBox_->setAccessibleName(uiText(kPanelPresetName));
    presetBox_->setToolTip(uiText(kPanelPresetTip));
    markBox_->setToolTip(uiText(kPanelMarkTip));
    okButton_->setToolTip(uiText(kPanelOkTip));
    cancel->setToolTip(uiText(kPanelCancelTip));
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    nameEdit_ = new QLineEdit(QString::fromStdString(cArray.name), this);
    nameEdit_->setObjectName(QStringLiteral("cNameEdit"));
    nameEdit_->setToolTip(uiText(kPanelNameTip));
    nameEdit_->setAccessibleName(uiText(kPanelNameName));
    layoutBox_ = new QComboBox(this);
    layoutBox_->setObjectName(QStringLiteral("cLayoutBox"));
    layoutBox_->setAccessibleName(uiText(kPanelLayoutName));
    layoutBox_->addItem(uiText(kPanelLayoutFlat));
    layoutBox_->addItem(uiText(kPanelLayoutFrames));
    layoutBox_->setCurrentIndex(cArray.layout == CLayout::Frames ? 1 : 0);
    layoutBox_->setToolTip(uiText(kPanelLayoutTip));
    progmemBox_ = new QCheckBox(uiText(kPanelProgmemBox), this);
    progmemBox_->setObjectName(QStringLiteral("progmemBox"));
    progmemBox_->setChecked(cArray.progmem);
    progmemBox_->setToolTip(uiText(kPanelProgmemTip));
    nameProblem_ = new QLabel(this);
    nameProblem_->setObjectName(QStringLiteral("cNameProblem"));
    nameProblem_->setTextFormat(Qt::PlainText);
    // A name the C text could not declare is said at once, and OK waits for a good one.
    const auto checkName = [this] {
        const std::string problem = cNameProblem(nameEdit_->text().trimmed().toStdString());
        const bool bad = !nameEdit_->text().trimmed().isEmpty() && !problem.empty();
        nameProblem_->setText(bad ? QString::fromStdString(problem) : QString());
        nameProblem_->setVisible(bad);
        okButton_->setEnabled(!bad);
    };
    connect(nameEdit_, &QLineEdit::textChanged, this, checkName);
    checkName();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* presetRow = new QHBoxLayout;
    auto* presetLabel = new QLabel(uiText(kPanelPresetLabel), this);
    presetLabel->setBuddy(presetBox_);  // a screen reader names the box by it
    presetRow->addWidget(presetLabel);
    presetRow->addWidget(presetBox_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(presetRow);
    auto* hint = new QLabel(uiText(kPanelPresetHint), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(markBox_);
    auto* cGroup = new QGroupBox(uiText(kPanelCGroup), this);
    auto* cForm = new QFormLayout(cGroup);
    cForm->addRow(uiText(kPanelNameLabel), nameEdit_);
    cForm->addRow(QString(), nameProblem_);
    cForm->addRow(uiText(kPanelLayoutLabel), layoutBox_);
    cForm->addRow(QString(), progmemBox_);
    layout->addWidget(cGroup);
    layout->addLayout(buttons);
}

const PanelPreset* CPanelDlg::preset() const {
    const int i = presetBox_->currentIndex() - 1;
    const auto& presets = panelPresets();
    return i >= 0 && i < static_cast<int>(presets.size()) ? &presets[static_cast<size_t>(i)]
                                                          : nullptr;
}

bool CPanelDlg::mark() const { return markBox_->isChecked(); }

void CPanelDlg::takeCArray(CArrayStyle& style) const {
    style.name = nameEdit_->text().trimmed().toStdString();
    style.layout = layoutBox_->currentIndex() == 1 ? CLayout::Frames : CLayout::Flat;
    style.progmem = progmemBox_->isChecked();
}
