// The menu bar: every command of the window and of its context menu, found by
// name; recent sources; files dropped onto the window; the help texts.
#include <QAbstractButton>
#include <QActionGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <functional>
#include <initializer_list>
#include <utility>

#include "core/algorithms.h"
#include "core/fill_job.h"
#include "core/presets.h"
#include "core/settings_file.h"
#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "types/output_fit.h"
#include "ui/main_window.h"
#include "ui/panel_dlg.h"
#include "ui/panel_texts.h"
#include "ui/rule_help_dlg.h"
#include "ui/ui_texts.h"

namespace {

// Turns menu commands and dropped files into changes of the window's settings. createMenus builds
// the bar and connects its actions; a handler that stores a setting here reads the controls first,
// so that typed values are not lost, then refreshes the job or the still picture. The ticks of the
// panel and picture menus are set from the window's state as the menu opens, since presets, files
// and dialogs change the same values. Recent sources are kept newest first in recentSources_, and
// their submenu is rebuilt from that list. A dropped file is either loaded as settings or opened
// as a source, and refused while a run is active.
constexpr char kFileMenu[] = QT_TRANSLATE_NOOP("Glyphex", "文件(&F)");
constexpr char kPanelMenu[] = QT_TRANSLATE_NOOP("Glyphex", "面板(&P)");
constexpr char kPictureMenu[] = QT_TRANSLATE_NOOP("Glyphex", "画面(&I)");
constexpr char kHelpMenu[] = QT_TRANSLATE_NOOP("Glyphex", "帮助(&H)");
constexpr char kViewMenu[] = QT_TRANSLATE_NOOP("Glyphex", "查看(&V)");
constexpr char kPixelGridText[] = QT_TRANSLATE_NOOP("Glyphex", "输出画面的像素网格(&G)");
constexpr char kPaneStillText[] =
    QT_TRANSLATE_NOOP("Glyphex", "空闲时按画面分辨率二值化 (不是面板的像素)(&P)");
constexpr char kOpenSourceText[] = QT_TRANSLATE_NOOP("Glyphex", "打开输入文件(&O)...");
constexpr char kChooseOutputText[] = QT_TRANSLATE_NOOP("Glyphex", "选择输出文件(&T)...");
constexpr char kLoadSettingsText[] = QT_TRANSLATE_NOOP("Glyphex", "载入设置(&L)...");
constexpr char kSaveSettingsText[] = QT_TRANSLATE_NOOP("Glyphex", "保存设置(&S)...");
constexpr char kRecentText[] = QT_TRANSLATE_NOOP("Glyphex", "最近的输入文件(&R)");
constexpr char kNoRecentText[] = QT_TRANSLATE_NOOP("Glyphex", "(无)");
constexpr char kQuitText[] = QT_TRANSLATE_NOOP("Glyphex", "退出(&Q)");
constexpr char kPresetsText[] = QT_TRANSLATE_NOOP("Glyphex", "预设(&R)");
constexpr char kCArrayText[] = QT_TRANSLATE_NOOP("Glyphex", "C 数组选项(&C)...");
constexpr char kMarkText[] = QT_TRANSLATE_NOOP("Glyphex", "在每帧加 Glyphex 标记(&M)");
constexpr char kOneLitText[] = QT_TRANSLATE_NOOP("Glyphex", "面板点亮 1 位 (OLED)(&O)");
constexpr char kAlgorithmText[] = QT_TRANSLATE_NOOP("Glyphex", "算法(&A)");
constexpr char kFitText[] = QT_TRANSLATE_NOOP("Glyphex", "适应输出尺寸(&F)");
constexpr char kFitStretch[] = QT_TRANSLATE_NOOP("Glyphex", "拉伸");
constexpr char kFitFit[] = QT_TRANSLATE_NOOP("Glyphex", "完整放入 (加边)");
constexpr char kBackgroundText[] = QT_TRANSLATE_NOOP("Glyphex", "透明部分的底色(&B)");
constexpr char kBackgroundWhite[] = QT_TRANSLATE_NOOP("Glyphex", "白");
constexpr char kBackgroundBlack[] = QT_TRANSLATE_NOOP("Glyphex", "黑");
constexpr char kBackgroundLit[] = QT_TRANSLATE_NOOP("Glyphex", "面板点亮的颜色");
constexpr char kBackgroundUnlit[] = QT_TRANSLATE_NOOP("Glyphex", "面板不亮的颜色");
constexpr char kFitFill[] = QT_TRANSLATE_NOOP("Glyphex", "填满 (裁去多余)");
constexpr char kInvertText[] = QT_TRANSLATE_NOOP("Glyphex", "反相(&V)");
constexpr char kRuleHelpText[] = QT_TRANSLATE_NOOP("Glyphex", "取模规则说明(&R)...");
constexpr char kShortcutsText[] = QT_TRANSLATE_NOOP("Glyphex", "键盘快捷键(&K)...");
constexpr char kShortcutsMessage[] =
    QT_TRANSLATE_NOOP("Glyphex",
                      "Ctrl+Return: 开始 (或继续) 转换\n"
                      "Return: 确认当前输入框; 在输入文件框中打开输入的文件\n"
                      "Ctrl+O: 打开输入文件\n"
                      "Ctrl+S: 保存设置\n"
                      "Ctrl+L: 载入设置\n"
                      "Ctrl+Q: 退出\n"
                      "F1: 关于 Glyphex\n"
                      "Esc: 停止转换或输出文件的播放");

// With ten sources kept, remembering an eleventh drops the one used longest ago.
constexpr int kRecentLimit = 10;

// A submenu of exclusive choices, one a value; each action carries its value
// as an int, by which checkChoice marks the one in effect.
template <class T>
QActionGroup* addChoiceMenu(QMenu* parent, const char* text, const char* name,
                            std::initializer_list<std::pair<T, const char*>> choices,
                            QObject* owner, std::function<void(T)> choose) {
    QMenu* menu = parent->addMenu(uiText(text));
    menu->setObjectName(QString::fromLatin1(name));
    // A QActionGroup is exclusive unless told otherwise, so picking one choice clears the tick of
    // the one before it.
    auto* group = new QActionGroup(owner);
    for (const auto& [value, label] : choices) {
        QAction* a = menu->addAction(uiText(label));
        a->setCheckable(true);
        a->setData(static_cast<int>(value));
        group->addAction(a);
        // The connection is to triggered, not toggled: setting a tick from code emits toggled
        // alone, so checkChoice can mark a value without running choose again.
        QObject::connect(a, &QAction::triggered, owner, [choose, value] { choose(value); });
    }
    return group;
}

// Compares the int stored by setData with the value in effect. A value that matches no action
// leaves the whole group without a tick.
void checkChoice(const QActionGroup* group, int value) {
    for (QAction* a : group->actions()) a->setChecked(a->data().toInt() == value);
}

}  // namespace

// Lays out the menus from left to right and keeps the actions whose ticks must follow the window's
// state. panelAction_, looksAction_ and aboutAction_ are just placed here, so they must have been
// created before this call.
void MainWindow::createMenus(QMenuBar* bar) {
    menuBar_ = bar;
    bar->setObjectName(QStringLiteral("menuBar"));
    // The handler may take the checked state that triggered sends, or no argument at all, as Qt
    // drops what a slot does not want. The action is returned so that the caller can make it
    // checkable or keep it. Without a key the action gets no shortcut.
    const auto add = [this](QMenu* menu, const char* text, auto handler, QKeySequence key = {}) {
        QAction* action = menu->addAction(uiText(text));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    QMenu* file = bar->addMenu(uiText(kFileMenu));
    file->setObjectName(QStringLiteral("fileMenu"));
    add(
        file, kOpenSourceText,
        [this] {
            // The run is asked about when the command is used, not when the menu is built; during
            // a run the command stays enabled and does nothing.
            if (!runActive()) chooseSource();
        },
        QKeySequence::Open);
    add(file, kChooseOutputText, [this] {
        if (!runActive()) chooseOutput();
    });
    file->addSeparator();
    // No check for a run is needed in this handler: loadSettingsFile makes its own and tells the
    // user why it refuses.
    add(
        file, kLoadSettingsText, [this] { loadSettingsFile(); },
        QKeySequence(Qt::CTRL | Qt::Key_L));
    add(
        file, kSaveSettingsText, [this] { saveSettingsFile(); }, QKeySequence::Save);
    file->addSeparator();
    recentMenu_ = file->addMenu(uiText(kRecentText));
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    // Filling the submenu on opening means that rememberSource need not touch the menu when the
    // list changes.
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    // A first filling, so that the submenu has an entry before it is ever opened.
    fillRecentMenu();
    file->addSeparator();
    add(
        file, kQuitText, [this] { reject(); }, QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* panel = bar->addMenu(uiText(kPanelMenu));
    panel->setObjectName(QStringLiteral("panelMenu"));
    QMenu* presets = panel->addMenu(uiText(kPresetsText));
    presets->setObjectName(QStringLiteral("presetMenu"));
    for (const PanelPreset& p : panelPresets()) {
        QAction* a = presets->addAction(QStringLiteral("%1  (%2x%3)")
                                            .arg(QString::fromUtf8(p.name))
                                            .arg(p.width)
                                            .arg(p.height));
        a->setToolTip(QString::fromUtf8(p.what));
        // The lambda refers to the list's own element, not to a copy, so the presets must live as
        // long as this menu. Passing false makes applyPreset read the controls itself.
        connect(a, &QAction::triggered, this, [this, &p] { applyPreset(&p, false); });
    }
    panel->addAction(panelAction_);
    add(panel, kCArrayText, [this] { showPanelSettings(); });
    panel->addSeparator();
    markAction_ = add(panel, kMarkText, [this](bool on) {
        // Qt has flipped the tick by now. If the controls cannot be read the setting stays as it
        // was, and the tick is put right when the menu next opens.
        if (!readControls()) return;
        settings_.params.mark = on;
        // A running job is not refilled from here; the new mark waits in settings_ until a later
        // fillJob, such as the one in onStart.
        if (!job_.running) fillJob(settings_, job_);
        rebinariseStill();
    });
    markAction_->setCheckable(true);
    panelLitAction_ = add(panel, kOneLitText, [this](bool on) { setPanelOneLit(on); });
    panelLitAction_->setCheckable(true);
    // A preset or the panel dialog can change both values without touching these actions, so the
    // ticks are taken afresh at each opening.
    connect(panel, &QMenu::aboutToShow, this, [this] {
        markAction_->setChecked(settings_.params.mark);
        panelLitAction_->setChecked(panelOneLit_);
    });

    QMenu* picture = bar->addMenu(uiText(kPictureMenu));
    picture->setObjectName(QStringLiteral("pictureMenu"));
    QMenu* algorithms = picture->addMenu(uiText(kAlgorithmText));
    algorithms->setObjectName(QStringLiteral("algorithmMenu"));
    algorithmActions_ = new QActionGroup(this);
    // The index doubles as the enum value, in the cast here and in the tick comparison, so the
    // BinariseAlgorithm values must run from 0 to algorithmCount() - 1 without gaps.
    for (int i = 0; i < algorithmCount(); ++i) {
        // The algorithms' whole names are the looks dialog's, translated there.
        QAction* a = algorithms->addAction(QCoreApplication::translate(
            "GlyphexLooks", algorithmOf(static_cast<BinariseAlgorithm>(i)).label));
        a->setCheckable(true);
        a->setData(i);
        algorithmActions_->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, i] { chooseAlgorithm(static_cast<BinariseAlgorithm>(i)); });
    }
    picture->addAction(looksAction_);
    fitActions_ = addChoiceMenu<OutputFit>(
        picture, kFitText, "fitMenu",
        {{OutputFit::Stretch, kFitStretch}, {OutputFit::Fit, kFitFit}, {OutputFit::Fill, kFitFill}},
        this, [this](OutputFit fit) {
            if (!readControls()) return;
            settings_.params.fit = fit;
            fillOrRebinarise();
        });
    // What a transparent picture lies on; a preset makes it the panel's dark.
    backgroundActions_ =
        addChoiceMenu<StillBackground>(picture, kBackgroundText, "backgroundMenu",
                                       {{StillBackground::White, kBackgroundWhite},
                                        {StillBackground::Black, kBackgroundBlack},
                                        {StillBackground::Lit, kBackgroundLit},
                                        {StillBackground::Unlit, kBackgroundUnlit}},
                                       this, [this](StillBackground background) {
                                           if (!readControls()) return;
                                           settings_.background = background;
                                           if (!job_.running) fillJob(settings_, job_);
                                       });
    QAction* invert = add(picture, kInvertText, [this] {
        // Clicking the check box sends the change through the same path as a click by the user, so
        // there is one place that inverts. onStart disables the box with the rest of the output
        // group, and the command then does nothing.
        if (QWidget* box = control(DlgItem::InvertCheck); box && box->isEnabled())
            static_cast<QAbstractButton*>(box)->click();
    });
    invert->setCheckable(true);
    // The actions' own ticks are not relied on: a loaded settings file or the looks of another
    // algorithm may have changed the values since the last opening. Invert also follows its check
    // box in being enabled or not.
    connect(picture, &QMenu::aboutToShow, this, [this, invert] {
        checkChoice(algorithmActions_, static_cast<int>(settings_.algorithm));
        checkChoice(fitActions_, static_cast<int>(settings_.params.fit));
        checkChoice(backgroundActions_, static_cast<int>(settings_.background));
        invert->setChecked(settings_.params.invert);
        invert->setEnabled(control(DlgItem::InvertCheck)->isEnabled());
    });

    QMenu* view = bar->addMenu(uiText(kViewMenu));
    view->setObjectName(QStringLiteral("viewMenu"));
    // The two view switches change the window's own look and no conversion setting, so neither the
    // controls nor the job are involved.
    gridAction_ = add(view, kPixelGridText, [this](bool on) {
        pixelGrid_ = on;
        updatePanelLook();
    });
    gridAction_->setCheckable(true);
    paneStillAction_ = add(view, kPaneStillText, [this](bool on) {
        paneStill_ = on;
        updatePanelLook();
    });
    paneStillAction_->setCheckable(true);

    QMenu* help = bar->addMenu(uiText(kHelpMenu));
    help->setObjectName(QStringLiteral("helpMenu"));
    ruleHelpAction_ = add(help, kRuleHelpText, [this] {
        const OutputParams& p = settings_.params;
        // The dialog gets a rule built from the current scan mode, direction, bit order and pixel
        // order. While openHelp is unset, nothing is shown.
        CRuleHelpDlg dlg(ModuloRule{p.scanMode, p.scanDirection, p.bitOrder, p.pixelOrder}, this);
        if (openHelp) openHelp(dlg);
    });
    add(help, kShortcutsText,
        [this] { showMessage(uiText(kShortcutsMessage), QMessageBox::Information); });
    help->addSeparator();
    help->addAction(aboutAction_);
}

// Reading the controls comes first because writeControls later overwrites them, and a value just
// typed would be lost. The algorithm must be stored before selectAlgorithm, which is handed
// nothing but the settings and has to find the new choice there.
void MainWindow::chooseAlgorithm(BinariseAlgorithm algorithm) {
    if (!readControls()) return;
    settings_.algorithm = algorithm;
    selectAlgorithm(settings_);
    applySliderState();
    writeControls();
    fillOrRebinarise();
}

// A preset sets the rule, invert and size as the rules dialog and the size
// fields would; like them it reaches a running job only at its next start.
// The panel dialog's own mark box wins over the preset's mark.
void MainWindow::applyPreset(const PanelPreset* preset, bool controlsRead) {
    // showPanelSettings passes true: it has read the controls already and put the dialog's values
    // on top of them.
    if (!controlsRead && !readControls()) return;
    // The panel dialog may come back without a preset. The steps below still run then, as its mark
    // and array options have to reach the job and the controls.
    if (preset) {
        ::applyPreset(settings_, *preset, PresetGiven{.mark = controlsRead});
        panelOneLit_ = preset->setBit == SetBit::Lit;
    }
    if (!job_.running) fillJob(settings_, job_);
    rebuildRuleCode();
    writeControls();
    rebinariseStill();
}

// The controls are read after the dialog is accepted and before its values are stored, so the
// dialog's values are the later ones. An unset openPanel or a cancelled dialog leaves the settings
// alone.
void MainWindow::showPanelSettings() {
    CPanelDlg dlg(settings_, this);
    if (!openPanel || openPanel(dlg) != QDialog::Accepted) return;
    if (!readControls()) return;
    settings_.params.mark = dlg.mark();
    dlg.takeCArray(settings_.cArray);
    dlg.takeStream(settings_);
    // True also marks the preset's mark as given already, which keeps the one taken from the
    // dialog just above.
    applyPreset(dlg.preset(), true);
}

// Removing the path before putting it in front keeps it from appearing twice: with a, b, c in the
// list, remembering c gives c, a, b. Paths are compared in absolute form with links left
// unresolved, so a link and its target count as two sources.
void MainWindow::rememberSource(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    recentSources_.removeAll(full);
    recentSources_.prepend(full);
    while (recentSources_.size() > kRecentLimit) recentSources_.removeLast();
}

void MainWindow::setRecentSources(const QStringList& paths) {
    recentSources_.clear();
    // The walk goes backwards because rememberSource puts each path in front: for a, b it
    // remembers b, then a, and the list is a, b again. Of twelve different paths the last two fall
    // off, which are the oldest.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        if (!it->isEmpty()) rememberSource(*it);
}

void MainWindow::fillRecentMenu() {
    recentMenu_->clear();
    for (const QString& path : recentSources_) {
        QAction* a = recentMenu_->addAction(QFileInfo(path).fileName());
        a->setToolTip(path);
        a->setData(path);
        // The lambda holds its own copy of the path, since the list may be reordered or cut
        // between this filling and the click.
        connect(a, &QAction::triggered, this, [this, path] {
            if (!runActive()) openSource(path);
        });
    }
    // A disabled entry stands in for an empty list, so that the submenu still says something.
    if (recentSources_.isEmpty()) recentMenu_->addAction(uiText(kNoRecentText))->setEnabled(false);
}

// A settings file is told by its first key, whatever its name; comments and
// blank lines may come before it.
static bool isSettingsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // At most 32 reads of up to 1024 bytes are made, so telling a large video from a settings file
    // costs no more than 32 KiB.
    for (int i = 0; i < 32 && !file.atEnd(); ++i) {
        const QByteArray line = file.readLine(1024).trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        // The first line that is neither blank nor a comment decides; later ones are not looked
        // at.
        return line.startsWith("glyphex-settings");
    }
    return false;
}

// True means that the drop was taken: settings loaded without error, or a source handed to
// openSource, whatever comes of opening it. Folders and devices fail isFile and are refused.
bool MainWindow::takeDroppedFile(const QString& path) {
    if (runActive() || !QFileInfo(path).isFile()) return false;
    if (isSettingsFile(path)) {
        // loadSettingsFrom starts from a copy of settings_ and finally writes all controls, so
        // what the user has typed must be in settings_ first.
        if (!readControls()) return false;
        const SettingsFileOutcome outcome = loadSettingsFrom(path);
        // When the file is refused, loadSettingsFrom returns before showing or changing anything,
        // so the message is up to the caller.
        if (outcome.error != SettingsFileError::None)
            showMessage(settingsRefusalMessage(outcome), QMessageBox::Warning);
        return outcome.error == SettingsFileError::None;
    }
    openSource(path);
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the number and place of the files is judged here; what kind of file it is waits for the
    // drop.
    if (urls.size() == 1 && urls.front().isLocalFile() && !runActive())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return;
    // A run may have begun since the drag entered the window, so takeDroppedFile asks about it
    // again.
    if (takeDroppedFile(urls.front().toLocalFile())) event->acceptProposedAction();
}
