// The window's languages: Chinese, its source texts, for a Chinese locale;
// the English translation for every other one (C and POSIX included) or
// --lang en; and nothing Chinese left in any text the English window shows.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <map>

#include "tests/ui/ui_test_util.h"
#include "ui/about_dlg.h"
#include "ui/data_exchange.h"
#include "ui/launch_options.h"
#include "ui/looks_dlg.h"
#include "ui/panel_dlg.h"
#include "ui/rule_help_dlg.h"
#include "ui/rules_dlg.h"
#include "ui/status_line.h"
#include "ui/ui_language.h"
#include "ui/ui_texts.h"

using namespace uitest;

namespace {

// Switches the interface language with applyUiLanguage(), then builds windows and dialogs and
// reads their texts back. Expected texts stand in kShown and in the tests' own case tables, while
// chineseIn() sweeps a whole widget tree through textsOf() and hasHan() for leftovers. The
// language holds for the process and not for one window, so the tests apply it before they build
// the widgets they check, and cleanup() puts Chinese back afterwards. applyUiLanguage() returns
// true when the outcome is English, and several tests compare that result directly.
bool hasHan(const QString& text) {
    for (const QChar c : text) {
        // Starts at U+3000 rather than at the first ideograph, so that CJK punctuation such as
        // U+3002 counts as a leftover too.
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) return true;
        if (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF) return true;  // full-width forms
    }
    return false;
}

// Every text a widget shows or speaks: its own, its tooltip, its accessible
// name and description, and its combo box entries.
QStringList textsOf(QWidget* w) {
    QStringList texts{w->toolTip(), w->accessibleName(), w->accessibleDescription(),
                      w->windowTitle()};
    // A cast to a class the widget is not gives null, so one widget can run through all four tests
    // and only the fitting one adds a text. Check boxes, radios and push buttons all come in
    // through QAbstractButton.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    // Takes each entry and not just the current one, since the others show as soon as the list is
    // opened.
    if (auto* c = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    return texts;
}

// The names of the widgets under root (root included) that show or speak Chinese.
QStringList chineseIn(QWidget* root) {
    QStringList found;
    // findChildren() searches the whole tree below root but leaves out root itself, which is why
    // root is put in front: its window title would otherwise go unchecked.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets)
        for (const QString& text : textsOf(w))
            if (hasHan(text)) found << w->objectName() + QStringLiteral(": ") + text;
    return found;
}

// One widget with its text in both languages. The name is what child() looks the widget up by; the
// texts are UTF-8 literals and have to be read with QString::fromUtf8().
struct Shown {
    const char* name;
    const char* chinese;
    const char* english;
};

// A few texts of each kind: group, label, check box, radio, button.
const Shown kShown[] = {
    {"sourceGroup", "输入文件", "Source file"}, {"sourceRateLabel", "帧速:", "fps:"},
    {"statusLabel", "就绪", "Ready"},           {"modifyCheck", "修改", "Edit"},
    {"thresholdRadio", "阀值", "Thr."},    {"saveSettingsButton", "保存设置", "Save settings"},
    {"rulesButton", "取模规则:", "Rule:"},
};

// Gives just the visible text, unlike textsOf(), so that it can be compared with a single expected
// string. A widget of another kind yields an empty string, which matches no row of kShown.
QString shownText(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, failed ones included. Without it a test that
    // ends in English, as theLocaleChoosesTheLanguage() does with its German locale, would hand
    // English on to the next.
    void cleanup() { applyUiLanguage(UiLanguage::Chinese); }
    void theLocaleChoosesTheLanguage();
    void langForcesALanguage();
    void chineseOnlyUnderAChineseLocale();
    void englishUnderAnEnglishLocale();
    void noChineseLeftInTheEnglishWindowAndDialogs();
    void theStatusLineOfARunIsTranslatedToo();
    void englishTextsFitTheirPlaces();
    void qtsOwnFileChooserSpeaksTheWindowsLanguage();
};

// Checks the decision twice: first as a plain function of a list of language names, then through
// applyUiLanguage() with Auto and a real locale.
void LanguageTest::theLocaleChoosesTheLanguage() {
    struct Case {
        QStringList uiLanguages;
        bool english;
    };
    // The rows fit one rule: the first Chinese or English entry decides, and a list with neither
    // means English. So de-DE before zh-CN gives Chinese, zh-TW before en-US gives Chinese, and
    // de-DE before fr-FR gives English, as does an empty list.
    const Case cases[] = {
        {{"en-US"}, true},
        {{"en-GB", "zh-CN"}, true},
        {{"zh-CN"}, false},
        {{"zh-TW", "en-US"}, false},
        {{"de-DE", "en-US"}, true},
        {{"de-DE", "zh-CN"}, false},
        {{"zh-Hant-TW"}, false},
        {{"de-DE", "fr-FR"}, true},
        {{"C"}, true},
        {{"POSIX"}, true},
        {{}, true},
    };
    for (const auto& c : cases) {
        QVERIFY2(prefersEnglish(c.uiLanguages) == c.english,
                 qPrintable(c.uiLanguages.join(QLatin1Char(':'))));
    }
    QVERIFY(applyUiLanguage(UiLanguage::Auto, QLocale(QLocale::English, QLocale::UnitedStates)));
    QVERIFY(!applyUiLanguage(UiLanguage::Auto, QLocale(QLocale::Chinese, QLocale::China)));
    QVERIFY(applyUiLanguage(UiLanguage::Auto, QLocale::c()));
    QVERIFY(applyUiLanguage(UiLanguage::Auto, QLocale(QLocale::German, QLocale::Germany)));
}

// Parses each command line and applies the language it asked for under a Chinese locale. Auto
// gives Chinese there, so an English result can come only from --lang en.
void LanguageTest::langForcesALanguage() {
    struct Case {
        QStringList arguments;
        UiLanguage language;
        int exitCode;  // -1: the window opens
        // Read only in rows whose exitCode is -1; the rows that end the program leave the loop
        // before it is looked at.
        bool englishUnderChineseLocale;
    };
    const Case cases[] = {
        {{"glyphex", "--lang", "en"}, UiLanguage::English, -1, true},
        {{"glyphex", "--lang=zh"}, UiLanguage::Chinese, -1, false},
        {{"glyphex"}, UiLanguage::Auto, -1, false},
        {{"glyphex", "--lang", "fr"}, UiLanguage::Auto, 2, false},
        {{"glyphex", "--lang"}, UiLanguage::Auto, 2, false},
    };
    for (const auto& c : cases) {
        const LaunchOptions launch = readLaunchOptions(c.arguments);
        // launch.exitCode is empty when the window is to open, and value_or() turns that into the
        // table's -1. A missing or unknown language must give 2.
        QCOMPARE(launch.exitCode.value_or(-1), c.exitCode);
        if (c.exitCode != -1) continue;
        QVERIFY(launch.language == c.language);
        QCOMPARE(applyUiLanguage(launch.language, QLocale(QLocale::Chinese, QLocale::China)),
                 c.englishUnderChineseLocale);
    }
    // --lang zh under an English locale keeps the Chinese texts.
    QVERIFY(!applyUiLanguage(UiLanguage::Chinese, QLocale(QLocale::English)));
    // Built after Chinese was forced under the English locale, so the Start button shows whether
    // the window follows the option and not merely the return value.
    ConvertJob job;
    MainWindow dlg(job);
    QCOMPARE(button(dlg, "startButton")->text(), QStringLiteral("开始"));
}

// Goes through the locales with Auto and checks three things for each: the returned choice, the
// widgets' texts, and a message put together only on a click.
void LanguageTest::chineseOnlyUnderAChineseLocale() {
    struct Case {
        QLocale locale;
        bool english;
    };
    const Case cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), false},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), false},
        {QLocale::c(), true},
        {QLocale(QLocale::German, QLocale::Germany), true},
    };
    for (const Case& c : cases) {
        // A translator to be taken down, or none to be put up.
        applyUiLanguage(c.english ? UiLanguage::Chinese : UiLanguage::English);
        // The language set just before is the opposite of the expected one, so Auto has to change
        // it in each row. For the German locale Chinese is in place first, and a call that did
        // nothing would leave the Chinese texts standing.
        QCOMPARE(applyUiLanguage(UiLanguage::Auto, c.locale), c.english);
        ConvertJob job;
        MainWindow dlg(job);
        for (const Shown& s : kShown)
            QCOMPARE(shownText(child(dlg, s.name)),
                     QString::fromUtf8(c.english ? s.english : s.chinese));
        MessageLog log;
        log.attach(dlg);
        // No source is open, and click() does nothing on a disabled button, so Start is enabled by
        // hand to reach the refusal.
        button(dlg, "startButton")->setEnabled(true);
        button(dlg, "startButton")->click();
        QCOMPARE(log.shown.size(), size_t{1});
        QCOMPARE(log.shown.front().first, c.english ? QStringLiteral("Please choose a source file!")
                                                    : QStringLiteral("请选择源视频文件！"));
    }
}

void LanguageTest::englishUnderAnEnglishLocale() {
    QVERIFY(applyUiLanguage(UiLanguage::Auto, QLocale(QLocale::English, QLocale::UnitedKingdom)));
    ConvertJob job;
    MainWindow dlg(job);
    for (const Shown& s : kShown)
        QCOMPARE(shownText(child(dlg, s.name)), QString::fromUtf8(s.english));
    // The ampersand marks the menu shortcut letter and is part of the action's text, so the
    // translation has to carry it.
    QCOMPARE(dlg.aboutAction()->text(), QStringLiteral("&About Glyphex..."));
    // Accessible names and tooltips are separate strings that shownText() does not read, so one
    // field is checked for both here.
    QCOMPARE(child(dlg, "outWidthEdit")->accessibleName(), QStringLiteral("Output width (px)"));
    QCOMPARE(child(dlg, "outWidthEdit")->toolTip(),
             QStringLiteral("Width of the output frames in pixels; 1..1920"));

    // A message box's text, as Start refuses a run without a source.
    MessageLog log;
    log.attach(dlg);
    button(dlg, "startButton")->setEnabled(true);
    button(dlg, "startButton")->click();
    QCOMPARE(log.shown.size(), size_t{1});
    QCOMPARE(log.shown.front().first, QStringLiteral("Please choose a source file!"));
    // The second half of a log entry is the box's icon, which must stay a warning whatever the
    // language.
    QCOMPARE(log.shown.front().second, QMessageBox::Warning);
}

// Collects leftovers place by place, so that a failure names the place as well as the widget and
// its text.
void LanguageTest::noChineseLeftInTheEnglishWindowAndDialogs() {
    QVERIFY(applyUiLanguage(UiLanguage::English));
    ConvertJob job;
    MainWindow dlg(job);
    // The dialogs get the window's own current parameters, so they are filled with a consistent
    // set of values.
    const OutputParams params = dlg.settings().params;
    struct Case {
        const char* what;
        // A function and not a finished list, so each dialog is built only when its row is run and
        // is gone again before the next one.
        std::function<QStringList()> found;
    };
    const Case cases[] = {
        {"window", [&] { return chineseIn(&dlg); }},
        {"rules",
         [&] {
             CRulesDlg d(params);
             return chineseIn(&d);
         }},
        {"looks",
         [&] {
             WindowSettings settings;
             settings.params = params;
             CLooksDlg d(settings);
             return chineseIn(&d);
         }},
        {"panel",
         [&] {
             WindowSettings settings;
             settings.params = params;
             CPanelDlg d(settings);
             return chineseIn(&d);
         }},
        {"about",
         [&] {
             CAboutDlg d(dlg.versionText());
             return chineseIn(&d);
         }},
        {"rule code help",
         [&] {
             CRuleHelpDlg d(ModuloRule{});
             return chineseIn(&d);
         }},
        {"menu bar",
         [&] {
             QStringList found;
             // Held in a std::function because the lambda has to call itself for submenus; it
             // captures by reference and so adds to the same found list at any depth.
             std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& as) {
                 for (QAction* a : as) {
                     // Without a tooltip of its own an action returns one made from its text, so a
                     // single leftover may be listed twice.
                     for (const QString& t : {a->text(), a->toolTip()})
                         if (hasHan(t)) found << t;
                     if (a->menu()) {
                         // The menus are never opened here, so the signal is sent by hand; entries
                         // or texts that a menu sets up on opening are then in place before the
                         // walk goes down into it.
                         emit a->menu()->aboutToShow();
                         walk(a->menu()->actions());
                     }
                 }
             };
             walk(dlg.menuBar()->actions());
             return found;
         }},
        {"end of run and overwrite question",
         [&] {
             QStringList found;
             // These texts appear only at the end of a run or in a question, so no widget built
             // above carries them. They are passed through uiText() directly.
             for (const char* t : {kRunDonePrefix, kRunStoppedPrefix, kRunFailedPrefix,
                                   kWrittenBytesText, kWrittenToText, kWrittenFilesText,
                                   kNothingWrittenText, kPreviewEndedText, kPreviewStoppedText,
                                   kReplaceQuestion, kAppendQuestion, kReplaceAnswer,
                                   kAppendAnswer, kPanelLookLit, kPanelLookDark})
                 if (hasHan(uiText(t))) found << uiText(t);
             return found;
         }},
    };
    for (const auto& c : cases) {
        const QStringList found = c.found();
        QVERIFY2(found.isEmpty(), qPrintable(QString::fromLatin1(c.what) + QStringLiteral(": ") +
                                             found.join(QStringLiteral(" | "))));
    }
    // Asks the window for these actions directly, so their texts are checked wherever in the menus
    // they sit.
    for (QAction* action : {dlg.aboutAction(), dlg.looksAction(), dlg.panelAction()})
        QVERIFY2(!hasHan(action->text()), qPrintable(action->text()));
    // Each chooser's filters too.
    QVERIFY2(!hasHan(sourceFileFilter()), qPrintable(sourceFileFilter()));
}

// statusLine() writes its leading word in Chinese under either language, and the window swaps that
// word when it shows the line. The test builds the expected label from the same line, so the
// figures after the word must come through unchanged.
void LanguageTest::theStatusLineOfARunIsTranslatedToo() {
    struct Case {
        RunMode mode;
        const char* chinese;  // the line's own leading word
        const char* english;
    };
    const Case cases[] = {
        {RunMode::ConvertNew, "转换中...", "Converting..."},
        {RunMode::Preview, "预览中...", "Previewing..."},
    };
    for (const bool english : {false, true}) {
        applyUiLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        for (const auto& c : cases) {
            ConvertJob job;
            MainWindow dlg(job);
            RunProgress progress;
            progress.mode = c.mode;
            progress.outputs = 7;
            const QString line = QString::fromStdString(statusLine(progress));
            const QString word = QString::fromUtf8(c.chinese);
            // Needed before the cut below: mid(word.size()) drops exactly the leading word only if
            // the line begins with it. With "转换中..." that is 6 characters, and "Converting..."
            // takes their place.
            QVERIFY(line.startsWith(word));
            // frameHandled() hands the progress over and refreshProgress() puts it on the label,
            // so the order matters.
            dlg.frameHandled(progress, false);
            dlg.refreshProgress();
            QCOMPARE(child<QLabel>(dlg, "statusLabel")->text(),
                     (english ? QString::fromUtf8(c.english) : word) + line.mid(word.size()));
        }
        // Before a run has a frame there is no line.
        ConvertJob job;
        MainWindow dlg(job);
        dlg.refreshProgress();
        // A new window's label says "Ready" or its Chinese text, so an empty one shows that
        // refreshProgress() cleared it.
        QCOMPARE(child<QLabel>(dlg, "statusLabel")->text(), QString());
    }
}

// The window keeps its layout in English: a check box's, radio's or label's
// English text needs no more room than its place gives, or than its Chinese
// text takes where that already runs over a little.
void LanguageTest::englishTextsFitTheirPlaces() {
    std::map<QString, int> room;  // object name -> the width a text may take
    // Chinese has to come first: its pass fills room, and the English pass measures against it.
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        applyUiLanguage(language);
        ConvertJob job;
        MainWindow dlg(job);
        CRulesDlg rules(dlg.settings().params);
        QStringList cut;
        for (QWidget* root : {static_cast<QWidget*>(&dlg), static_cast<QWidget*>(&rules)}) {
            for (QWidget* w : root->findChildren<QWidget*>()) {
                // Stays -1 for widgets that are not measured, such as edits and wrapping labels,
                // which can break their text over lines.
                int needs = -1;
                // The size hint counts the indicator and its spacing along with the text; a label
                // needs only the width of its text.
                if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
                    needs = w->sizeHint().width();
                if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap())
                    needs = l->fontMetrics().horizontalAdvance(l->text());
                if (needs < 0) continue;
                // The root's name goes in front so that equal object names in the window and the
                // rules dialog do not share an entry.
                const QString name = root->objectName() + QLatin1Char('/') + w->objectName();
                if (language == UiLanguage::Chinese) {
                    // A place 40 wide whose Chinese text needs 44 counts as 44, so an English text
                    // of 44 passes and one of 45 is reported.
                    room[name] = std::max(w->width(), needs);
                } else if (needs > room[name]) {
                    cut << name + QStringLiteral(": ") + QString::number(needs) +
                               QStringLiteral(" > ") + QString::number(room[name]);
                }
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }
}

// Qt's own file chooser, as the window opens it where the desktop offers none
// of its own: Chinese with the Chinese window (qtbase's translations), in
// simplified or traditional characters by the locale, English with the English.
void LanguageTest::qtsOwnFileChooserSpeaksTheWindowsLanguage() {
    struct Case {
        UiLanguage language;
        QLocale locale;
        bool english;
    };
    const Case cases[] = {
        {UiLanguage::Chinese, QLocale(QLocale::English, QLocale::UnitedStates), false},
        {UiLanguage::Auto, QLocale(QLocale::Chinese, QLocale::China), false},
        {UiLanguage::English, QLocale(QLocale::Chinese, QLocale::China), true},
    };
    for (const Case& c : cases) {
        // Comes before the chooser is built, as the dialog takes its texts from the translators
        // installed at that time.
        applyUiLanguage(c.language, c.locale);
        QFileDialog chooser;
        // Makes Qt build its own widgets; a desktop's native dialog would have no label or buttons
        // to read.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QList<QString> buttons;
        for (QPushButton* b : chooser.findChildren<QPushButton*>()) buttons << b->text();
        const QString said = lookIn->text() + QLatin1Char(' ') + buttons.join(QLatin1Char(' '));
        // One Chinese character anywhere in the label or buttons is enough for a Chinese row,
        // while an English row may have none. The "Look in" check below is the counterpart, so an
        // untranslated label fails a Chinese row even if the buttons are translated.
        QVERIFY2(said.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))) ==
                     !c.english,
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("Look in")) == c.english, qPrintable(said));
    }
}

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
