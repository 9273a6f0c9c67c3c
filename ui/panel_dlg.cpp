/*
 * Builds the panel dialog, reads its choices back into settings, and keeps a size line up to date.
 * The constructor fills the fields first and connects their signals afterwards, then starts the
 * first measure. Each later change cancels the running measures and starts a new one on its own
 * thread, working on a copy of the chosen settings. The result comes back to the dialog's thread
 * as a queued call, where a generation number decides whether it is still wanted. Widgets are
 * touched on the dialog's thread alone.
 */
#include "ui/panel_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/output_form.h"
#include "core/platform/worker_thread.h"
#include "core/presets.h"
#include "core/rule_code.h"
#include "core/settings_schema.h"
#include "core/stream_measure.h"
#include "ui/main_window.h"
#include "ui/panel_texts.h"
#include "ui/problem_texts.h"
#include "ui/setting_fields.h"
#include "ui/ui_texts.h"

namespace {

// "12,345": a byte count as the line shows it, in either language.
QString grouped(uint64_t n) {
    // Commas go in from the right, so earlier insertions do not shift later positions: 1234567
    // gets one at 4, then one at 1, giving 1,234,567. With three digits or fewer the loop does not
    // run.
    QString digits = QString::number(static_cast<qulonglong>(n));
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return digits;
}

}  // namespace

std::vector<const SettingRow*> panelRows() { return settingRowsAt(SettingPlace::Panel); }

QString streamSizeText(const WindowSettings& s, const StreamMeasure& m, bool* over) {
    // Cleared before any return, so a failed measure or one without a budget also leaves the
    // caller with a definite false.
    if (over) *over = false;
    if (m.outcome != StreamMeasure::Outcome::Measured) {
        // A recorded problem gives the more exact sentence, with its path or figures; without one
        // the general failure text stands in.
        const QString why =
            m.problem ? problemWindowText(*m.problem) : uiText(failureText(m.failure));
        return uiText(kPanelSizeFailed).arg(why);
    }
    if (!m.budget) return uiText(kPanelSizeNoBudget).arg(grouped(m.bytes));
    const QString board = QString::fromStdString(boardTitle(s.stream.board));
    const QString player = QString::fromStdString(playerPanelTitle(s.stream));
    // Exactly filling the budget still fits: with 22,156 bytes allowed, 22,156 passes and 22,157
    // is reported as 1 byte over.
    if (m.bytes > *m.budget) {
        if (over) *over = true;
        return uiText(kPanelSizeOver)
            .arg(grouped(m.bytes), grouped(*m.budget), board, player, grouped(m.bytes - *m.budget));
    }
    return uiText(kPanelSizeOfBudget).arg(grouped(m.bytes), grouped(*m.budget), board, player);
}

// One dry run: its own copy of the settings, its cancel flag, its thread.
struct CPanelDlg::Measure {
    std::atomic<bool> cancel{false};
    // Declared after cancel so that it is destroyed first: the run reads the flag by reference
    // until its thread has been joined.
    WorkerThread thread;
};

CPanelDlg::CPanelDlg(const WindowSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    const bool mark = settings.params.mark;
    const CArrayStyle& cArray = settings.cArray;
    setWindowTitle(uiText(kPanelCaption));
    presetBox_ = new QComboBox(this);
    presetBox_->setObjectName(QStringLiteral("presetBox"));
    // This entry takes index 0, so each preset sits one place later in the box than in
    // panelPresets(); preset() subtracts that one again.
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
        // Going back to index 0 leaves the mark as it is; the tick that a preset removed is not
        // restored.
        if (index > 0) markBox_->setChecked(false);
    });
    okButton_ = new QPushButton(uiText(kOkText), this);
    okButton_->setDefault(true);
    auto* cancel = new QPushButton(uiText(kCancelText), this);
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
    // Index 0 is Flat and 1 is Frames, in the order added above; takeCArray relies on the same
    // numbers.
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
        // An empty name is allowed and keeps OK enabled. The text is trimmed here just as in
        // takeCArray, so the name checked is the name taken.
        const bool bad = !nameEdit_->text().trimmed().isEmpty() && !problem.empty();
        nameProblem_->setText(bad ? QString::fromStdString(problem) : QString());
        nameProblem_->setVisible(bad);
        okButton_->setEnabled(!bad);
    };
    connect(nameEdit_, &QLineEdit::textChanged, this, checkName);
    // The edit got its text before the signal was connected, so the starting name needs this
    // direct call to be checked.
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

    auto* streamGroup = new QGroupBox(uiText(kPanelStreamGroup), this);
    auto* streamForm = new QFormLayout(streamGroup);
    for (const SettingRow* row : panelRows()) {
        QWidget* field = makeSettingField(*row, streamGroup);
        // A row without a widget is left out of streamFields_ too, so takeStream does not touch
        // its setting.
        if (!field) continue;
        // The pair is what takeStream later walks to read the values back; the widget itself
        // belongs to the group box.
        streamFields_.emplace_back(row, field);
        // Filled in before the change signals are connected further down, so loading the values
        // starts no measure.
        writeSettingField(*row, field, settings_);
        // A check box carries its own label.
        if (row->kind == SettingKind::Flag)
            streamForm->addRow(QString(), field);
        else
            streamForm->addRow(settingText(row->label) + QStringLiteral(":"), field);
    }
    sizeLabel_ = new QLabel(this);
    sizeLabel_->setObjectName(QStringLiteral("streamSizeLabel"));
    sizeLabel_->setTextFormat(Qt::PlainText);
    sizeLabel_->setWordWrap(true);
    // Room for the longest line, over the budget, wrapped: the dialog keeps
    // the height it opened with, so a line that grows later is not cut.
    sizeLabel_->setMinimumHeight(sizeLabel_->fontMetrics().lineSpacing() * 3);
    sizeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    sizeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sizeLabel_->setAccessibleName(uiText(kPanelSizeName));
    sizeLabel_->setToolTip(uiText(kPanelSizeTip));
    streamForm->addRow(uiText(kPanelSizeLabel), sizeLabel_);
    layout->addWidget(streamGroup);
    layout->addLayout(buttons);

    // Every choice that changes the stream measures it again; range, rate and
    // algorithm are the window's as the dialog opened on them.
    const auto again = [this] { measure(); };
    // The row's kind decided the widget's class, so the class picks the signal here. The slot
    // takes no arguments, and Qt drops the value each signal carries.
    for (const auto& [row, widget] : streamFields_) {
        if (auto* box = qobject_cast<QSpinBox*>(widget))
            connect(box, &QSpinBox::valueChanged, this, again);
        else if (auto* box = qobject_cast<QCheckBox*>(widget))
            connect(box, &QCheckBox::toggled, this, again);
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            connect(box, &QComboBox::currentIndexChanged, this, again);
    }
    // Connected after the handler that unticks the mark. Picking a preset while the mark is ticked
    // therefore measures twice: once from the box's toggled signal, then from here, which cancels
    // the first.
    connect(presetBox_, &QComboBox::currentIndexChanged, this, again);
    connect(markBox_, &QCheckBox::toggled, this, again);
    // Comes last because chosenSettings reads the name, layout, preset, mark and stream widgets,
    // which must all exist by now.
    measure();
}

CPanelDlg::~CPanelDlg() {
    // Each thread is joined as its Measure goes, before this object does:
    // a result still on its way is then dropped with the dialog's events.
    for (const auto& m : measures_) m->cancel = true;
    // All flags are set before the first join, so the runs wind down side by side and the wait is
    // not the sum of them.
    measures_.clear();
}

void CPanelDlg::takeStream(WindowSettings& s) const {
    for (const auto& [row, widget] : streamFields_) readSettingField(*row, widget, s);
}

// The layers go on in order: the settings the dialog opened with, the stream fields, the C array,
// then the preset, which can override what came before it. The mark is written last, so the check
// box has the final word.
WindowSettings CPanelDlg::chosenSettings() const {
    WindowSettings s = settings_;
    takeStream(s);
    takeCArray(s.cArray);
    if (const PanelPreset* p = preset()) ::applyPreset(s, *p, PresetGiven{.mark = true});
    s.params.mark = mark();
    return s;
}

void CPanelDlg::measure() {
    // The run before goes on only until it next looks at its flag.
    for (const auto& m : measures_) m->cancel = true;
    // A cancelled run may still deliver a result. If run 1 is replaced by run 2, a late result
    // tagged 1 no longer equals generation_ and is not shown.
    const int generation = ++generation_;
    if (settings_.sourcePath.empty()) {
        measuring_ = false;
        sizeLabel_->setText(uiText(kPanelSizeNoSource));
        emit measured();
        return;
    }
    measuring_ = true;
    sizeLabel_->setText(QStringLiteral("\u2026"));
    sizeLabel_->setStyleSheet(QString());
    auto m = std::make_unique<Measure>();
    // The plain pointer stays good after the move: the Measure lives on the heap, and it leaves
    // the list only once its thread has finished or the dialog is going.
    Measure* run = m.get();
    measures_.push_back(std::move(m));
    // chosenSettings() is evaluated here, on the dialog's thread, while the capture is made; the
    // worker gets the finished copy and reads no widget.
    run->thread.start([this, run, generation, s = chosenSettings()] {
        const StreamMeasure result = measureStream(s, run->cancel);
        // Queued, so showMeasure runs from the dialog's event loop and may change the label and
        // the list.
        QMetaObject::invokeMethod(
            this, [this, generation, result] { showMeasure(generation, result); },
            Qt::QueuedConnection);
    });
}

void CPanelDlg::showMeasure(int generation, const StreamMeasure& result) {
    // The finished runs go; a cancelled one still ending stays until it has.
    measures_.remove_if([](const std::unique_ptr<Measure>& m) { return m->thread.finished(); });
    if (generation != generation_) return;
    measuring_ = false;
    bool over = false;
    sizeLabel_->setText(streamSizeText(chosenSettings(), result, &over));
    // Too large for the board: said in red, beside the figures.
    sizeLabel_->setStyleSheet(over ? QStringLiteral("color: #c00000;") : QString());
    emit measured();
}

const PanelPreset* CPanelDlg::preset() const {
    // Index 0 (no preset) becomes -1 and an empty selection (-1) becomes -2; both fail the range
    // test and give nullptr. Index 3 gives presets[2].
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
