// What a screen reader hears: every field, slider, progress bar, pane and
// choice box of the window and its dialogs has a name of its own that says its
// group; buttons and boxes are named by their text, and those that share a text
// are told apart by their description; Tab reaches the rules dialog's radios.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "core/settings_levels.h"
#include "tests/ui/ui_test_util.h"
#include "ui/about_dlg.h"
#include "ui/looks_dlg.h"
#include "ui/pane.h"
#include "ui/panel_dlg.h"
#include "ui/rules_dlg.h"
#include "ui/ui_language.h"

using namespace uitest;

namespace {

bool needsOwnName(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QSlider*>(w) || qobject_cast<QProgressBar*>(w) ||
           qobject_cast<PaneFrame*>(w) || qobject_cast<QComboBox*>(w);
}

QString spokenName(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

QString spokenDescription(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Description) : QString();
}

// The windows a user meets: the main window and each dialog it opens.
struct Window {
    const char* what;
    std::function<std::unique_ptr<QWidget>(MainWindow&)> make;
};

const Window kWindows[] = {
    {"window", nullptr},
    {"rules", [](MainWindow& d) { return std::make_unique<CRulesDlg>(d.settings().params); }},
    {"looks",
     [](MainWindow& d) {
         return std::make_unique<CLooksDlg>(d.settings());
     }},
    {"panel", [](MainWindow& w) { return std::make_unique<CPanelDlg>(w.settings()); }},
    {"about", [](MainWindow& d) { return std::make_unique<CAboutDlg>(d.versionText()); }},
};

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { applyUiLanguage(UiLanguage::Chinese); }
    void everyFieldHasANameOfItsOwn();
    void namesSayTheGroupInBothLanguages();
    void buttonsAreNamedByTheirTextAndToldApartByTheirGroup();
    void everyControlHasATooltip();
    void tabReachesTheRulesDialogsRadios();
    void theStatusLineSpeaksWhatItShows();
};

void AccessibilityTest::everyFieldHasANameOfItsOwn() {
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        applyUiLanguage(language);
        ConvertJob job;
        MainWindow dlg(job);
        for (const Window& window : kWindows) {
            std::unique_ptr<QWidget> made = window.make ? window.make(dlg) : nullptr;
            QWidget* root = made ? made.get() : &dlg;
            std::map<QString, QString> owners;  // name -> the widget that has it
            int fields = 0;
            for (QWidget* w : root->findChildren<QWidget*>()) {
                if (!needsOwnName(w) || !w->parentWidget() ||
                    needsOwnName(w->parentWidget()))  // a spin box's or combo's inner edit
                    continue;
                ++fields;
                const QString name = w->accessibleName();
                QVERIFY2(!name.isEmpty(), qPrintable(w->objectName()));
                // On Linux Qt speaks a combo box's current entry as its name and
                // its label through a relation; everything else says its name.
                if (!qobject_cast<QComboBox*>(w)) QCOMPARE(spokenName(w), name);
                const auto [it, fresh] = owners.emplace(name, w->objectName());
                QVERIFY2(fresh, qPrintable(name + QStringLiteral(": ") + it->second +
                                           QStringLiteral(" and ") + w->objectName()));
            }
            // The main window's 15 fields, 3 sliders, a progress bar and 2 panes.
            if (!made) QCOMPARE(fields, 21);
        }
    }
}

void AccessibilityTest::namesSayTheGroupInBothLanguages() {
    struct Case {
        const char* control;
        const char* chinese;
        const char* english;
    };
    const Case cases[] = {
        {"sourcePathEdit", "输入文件路径", "Source file path"},
        {"startTimeEdit", "输入起始时间 (秒)", "Source start time (s)"},
        {"endTimeEdit", "输入结束时间 (秒)", "Source end time (s)"},
        {"sourceRateEdit", "输入帧速 (帧/秒)", "Source frame rate (fps)"},
        {"cropXEdit", "输入裁剪左边 (像素)", "Source crop left (px)"},
        {"cropHeightEdit", "输入裁剪高度 (像素)", "Source crop height (px)"},
        {"outputRateEdit", "输出帧率 (帧/秒)", "Output frame rate (fps)"},
        {"outWidthEdit", "输出宽度 (像素)", "Output width (px)"},
        {"outHeightEdit", "输出高度 (像素)", "Output height (px)"},
        {"ruleCodeEdit", "输出取模规则代码", "Output modulo rule code"},
        {"graySlider", "设置灰阶滑块", "Settings gray level slider"},
        {"thresholdEdit", "设置阀值数值", "Settings threshold value"},
        {"progressBar", "转换进度", "Conversion progress"},
        {"sourcePane", "输入画面", "Source picture"},
        {"resultPane", "输出画面", "Output picture"},
    };
    for (const bool english : {false, true}) {
        applyUiLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        ConvertJob job;
        MainWindow dlg(job);
        for (const auto& c : cases) {
            QCOMPARE(child(dlg, c.control)->accessibleName(),
                     QString::fromUtf8(english ? c.english : c.chinese));
        }
        CLooksDlg looks(dlg.settings());
        QCOMPARE(looks.field<QDoubleSpinBox>("gamma")->accessibleName(), QString::fromUtf8(english ? "Gamma" : "伽马"));
    }
}

void AccessibilityTest::buttonsAreNamedByTheirTextAndToldApartByTheirGroup() {
    ConvertJob job;
    MainWindow dlg(job);
    std::map<QString, std::set<QString>> descriptions;  // name -> descriptions
    std::map<QString, int> count;
    // The view boxes' short texts say little alone: they say their group and what they do.
    const std::map<QString, QString> sayMore = {
        {"showInputCheck", "转换时显示输入"},
        {"showOutputCheck", "转换时显示输出"},
        {"inputEveryTenthCheck", "输入浏览: 只显示每第十帧"},
        {"outputEveryTenthCheck", "输出浏览: 只显示每第十帧"},
        {"autoFitInputCheck", "输入浏览: 自动适应画面"},
        {"fillInputCheck", "输入浏览: 填满画面"},
        {"autoFitOutputCheck", "输出浏览: 自动适应画面"},
        {"fillOutputCheck", "输出浏览: 填满画面"},
    };
    std::set<QString> spoken;
    for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>()) {
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        const auto more = sayMore.find(b->objectName());
        QCOMPARE(spokenName(b), more == sayMore.end() ? text : more->second);
        if (more != sayMore.end()) QVERIFY2(spoken.insert(more->second).second, qPrintable(text));
        descriptions[text].insert(spokenDescription(b));
        ++count[text];
    }
    // "打开", "预览", "跳帧", "自动适应", "填充" twice each, told apart.
    for (const char* twice : {"打开", "预览", "跳帧", "自动适应", "填充"})
        QCOMPARE(count[QString::fromUtf8(twice)], 2);
    for (const auto& [name, said] : descriptions)
        QVERIFY2(int(said.size()) == count[name], qPrintable(name));
    QVERIFY(
        spokenDescription(button(dlg, "sourceOpenButton")).startsWith(QStringLiteral("输入文件")));
    QVERIFY(
        spokenDescription(button(dlg, "outputOpenButton")).startsWith(QStringLiteral("输出文件")));
}

void AccessibilityTest::everyControlHasATooltip() {
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        applyUiLanguage(language);
        ConvertJob job;
        MainWindow dlg(job);
        for (const Window& window : kWindows) {
            std::unique_ptr<QWidget> made = window.make ? window.make(dlg) : nullptr;
            QWidget* root = made ? made.get() : &dlg;
            for (QWidget* w : root->findChildren<QWidget*>()) {
                const bool control = needsOwnName(w) || qobject_cast<QAbstractButton*>(w);
                if (!control || (w->parentWidget() && needsOwnName(w->parentWidget()))) continue;
                QVERIFY2(!w->toolTip().isEmpty(),
                         qPrintable(QString::fromLatin1(window.what) + QStringLiteral(": ") +
                                    w->objectName()));
            }
        }
    }
    // A range comes from the settings table.
    applyUiLanguage(UiLanguage::Chinese);
    ConvertJob job;
    MainWindow dlg(job);
    QCOMPARE(child(dlg, "outputRateEdit")->toolTip(),
             QStringLiteral("输出每秒的帧数; 范围 0.01..600"));
    QCOMPARE(child(dlg, "outHeightEdit")->toolTip(),
             QStringLiteral("输出帧的高度, 以像素计; 范围 1..1080"));
    // The gray level's range is the slider's at the chosen algorithm's scale.
    for (const char* radio : {"standardDiffusionRadio", "fourDirectionRadio"}) {
        button(dlg, radio)->click();
        const double scale = dlg.settings().grayScale * 10;
        const QString range = QString::number(kGraySliderMin / scale) + QStringLiteral("..") +
                              QString::number(kGraySliderMax / scale);
        QVERIFY2(child(dlg, "graySlider")->toolTip().contains(range), qPrintable(range));
    }
}

void AccessibilityTest::tabReachesTheRulesDialogsRadios() {
    ConvertJob job;
    MainWindow dlg(job);
    CRulesDlg rules(dlg.settings().params);
    rules.show();
    QVERIFY(QTest::qWaitForWindowActive(&rules));
    QCOMPARE(rules.focusWidget(), rules.okButton());
    std::set<QString> reached;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(rules.focusWidget(), Qt::Key_Tab);
        reached.insert(rules.focusWidget()->objectName());
    }
    // Each group's checked radio at least; arrows move within a group.
    for (const char* name : {"cancelButton", "okButton", "mhbhRadio", "lurdRadio", "lsbFirstRadio"})
        QVERIFY2(reached.count(QString::fromLatin1(name)), name);
    // The pixel order cannot be changed, so it takes no focus.
    QVERIFY(!reached.count(QStringLiteral("forwardPixelsRadio")));
}

// The status line is spoken as it reads, idle, during a run and after it, and
// each change is announced; what its figures mean stays in the description.
void AccessibilityTest::theStatusLineSpeaksWhatItShows() {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(writeClip(clip.toStdString(), 30, 10, 64, 48));
    struct Case {
        UiLanguage language;
        const char *idle, *running, *done;
    };
    const Case cases[] = {
        {UiLanguage::Chinese, "就绪", "转换中...", "完成："},
        {UiLanguage::English, "Ready", "Converting...", "Done: "},
    };
    for (const Case& c : cases) {
        applyUiLanguage(c.language);
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        useHeldRuns(dlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* status = child<QLabel>(dlg, "statusLabel");
        // Qt's offscreen platform has no reader to deliver the events to; what
        // the window sends is what one would hear.
        QStringList announced;
        dlg.statusAnnounced = [&](QAccessibleEvent& event) {
            QCOMPARE(event.object(), status);
            QCOMPARE(event.type(), QAccessible::NameChanged);
            announced << event.accessibleInterface()->text(QAccessible::Name);
        };
        QCOMPARE(spokenName(status), QString::fromUtf8(c.idle));
        QVERIFY(spokenDescription(status).contains(QStringLiteral("FPS")));

        chooseFiles(dlg, clip, dir.filePath(QString::fromUtf8(c.idle) + QStringLiteral(".bin")));
        typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("16"));
        typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("8"));
        button(dlg, "startButton")->click();
        QVERIFY2(log.shown.empty(), log.shown.empty() ? "" : qPrintable(log.shown.front().first));
        // Held at its first round: the line shows the run's figures.
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QString::fromUtf8(c.running)), 60000);
        QCOMPARE(spokenName(status), status->text());
        QVERIFY(!announced.isEmpty());
        QCOMPARE(announced.back(), status->text());

        useQuickRuns(dlg);
        button(dlg, "startButton")->click();  // 继续
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.runActive() && !dlg.progressTimerActive(), 60000);
        QVERIFY2(status->text().startsWith(QString::fromUtf8(c.done)), qPrintable(status->text()));
        QCOMPARE(spokenName(status), status->text());
        QCOMPARE(announced.back(), status->text());
        QVERIFY(spokenDescription(status).contains(QStringLiteral("FPS")));
    }
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
