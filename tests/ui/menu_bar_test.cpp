// The menu bar: every command found by name (the context menu's among them),
// the rule code's help with its drawing, the panel dialog's C array choices,
// recent sources and files dropped onto the window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>

#include "core/settings_file.h"
#include "encode/panel_presets.h"
#include "imaging/binarise.h"
#include "tests/ui/ui_test_util.h"
#include "types/output_fit.h"
#include "ui/panel_dlg.h"
#include "ui/rule_help_dlg.h"
#include "ui/ui_texts.h"

using namespace uitest;

namespace {

// Every action under a menu bar, submenus included.
QList<QAction*> actionsUnder(const QList<QAction*>& actions) {
    QList<QAction*> all;
    for (QAction* a : actions) {
        all << a;
        if (QMenu* sub = a->menu()) all << actionsUnder(sub->actions());
    }
    return all;
}

QMenu* menu(MainWindow& dlg, const char* name) { return child<QMenu>(dlg, name); }

// Shows a menu as a click would (its entries follow the settings then) and
// triggers the entry with this text.
void triggerIn(QMenu* m, const QString& text) {
    emit m->aboutToShow();
    for (QAction* a : m->actions()) {
        if (a->text() == text) {
            a->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry ") + text));
}

bool writeText(const QString& path, const char* text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) > 0;
}

}  // namespace

class MenuBarTest : public QObject {
    Q_OBJECT
private slots:
    void everyContextEntryIsInTheMenuBar();
    void pictureMenuChoosesEveryAlgorithmAndFit();
    void panelMenuAppliesPresetsAndTheMark();
    void ruleHelpDrawsTheCurrentRulesBytes();
    void panelDialogTakesTheCArrayChoices();
    void recentSourcesAndDroppedFiles();
};

void MenuBarTest::everyContextEntryIsInTheMenuBar() {
    ConvertJob job;
    MainWindow dlg(job);
    QMenuBar* bar = dlg.menuBar();
    QVERIFY(bar);
    QCOMPARE(bar->actions().size(), qsizetype{5});
    const QList<QAction*> all = actionsUnder(bar->actions());
    QVERIFY(!dlg.contextActions().isEmpty());
    for (QAction* a : dlg.contextActions()) QVERIFY2(all.contains(a), qPrintable(a->text()));
    QVERIFY(all.contains(dlg.ruleHelpAction()));
    // Ctrl+O is the source chooser's.
    int asked = 0;
    dlg.chooseSourceFile = [&asked] {
        ++asked;
        return QString();
    };
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(&dlg, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(asked, 1);
    // The shortcuts list names Start's.
    MessageLog log;
    log.attach(dlg);
    QMenu* help = menu(dlg, "helpMenu");
    help->actions().at(1)->trigger();
    QCOMPARE(log.shown.size(), size_t{1});
    QVERIFY(log.shown[0].first.startsWith(QStringLiteral("Ctrl+Return")));
}

// Each of the algorithms and fits, the six without a radio included.
void MenuBarTest::pictureMenuChoosesEveryAlgorithmAndFit() {
    ConvertJob job;
    MainWindow dlg(job);
    QMenu* algorithms = menu(dlg, "algorithmMenu");
    QCOMPARE(algorithms->actions().size(), qsizetype{algorithmCount()});
    for (int i = algorithmCount() - 1; i >= 0; --i) {
        const auto algorithm = static_cast<BinariseAlgorithm>(i);
        triggerIn(algorithms,
                  QCoreApplication::translate("GlyphexLooks", algorithmOf(algorithm).label));
        QVERIFY2(dlg.settings().algorithm == algorithm, algorithmOf(algorithm).name);
        // The menu shows it checked the next time.
        emit menu(dlg, "pictureMenu")->aboutToShow();
        QVERIFY(algorithms->actions().at(i)->isChecked());
    }
    // A radio's algorithm checks its radio, as a click on it would.
    QVERIFY(button(dlg, "fourDirectionRadio")->isChecked());
    QMenu* fits = menu(dlg, "fitMenu");
    for (int fit : {2, 1, 0}) {
        fits->actions().at(fit)->trigger();
        QCOMPARE(static_cast<int>(dlg.settings().params.fit), fit);
    }
}

void MenuBarTest::panelMenuAppliesPresetsAndTheMark() {
    ConvertJob job;
    MainWindow dlg(job);
    QMenu* presets = menu(dlg, "presetMenu");
    QCOMPARE(presets->actions().size(), qsizetype(panelPresets().size()));
    QVERIFY(dlg.settings().params.mark);
    presets->actions().at(0)->trigger();  // ssd1306-128x64
    QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QStringLiteral("MHBV-LURD-L-N"));
    QCOMPARE(edit(dlg, "outWidthEdit")->text(), QStringLiteral("128"));
    QVERIFY(button(dlg, "invertCheck")->isChecked());
    QVERIFY(!dlg.settings().params.mark);  // frames for a panel carry no mark
    QVERIFY(dlg.panelOneLit());
    // A transparent picture lies on what the panel leaves dark: black, as the
    // preset inverts; the Picture menu can lay it on white again.
    QVERIFY(dlg.settings().background == StillBackground::Unlit);
    QCOMPARE(job.spec.load().stillBackground, uint8_t{0});
    QMenu* backgrounds = menu(dlg, "backgroundMenu");
    QCOMPARE(backgrounds->actions().size(), qsizetype(4));
    backgrounds->actions().at(0)->trigger();
    QVERIFY(dlg.settings().background == StillBackground::White);
    QCOMPARE(job.spec.load().stillBackground, uint8_t{255});
    backgrounds->actions().at(2)->trigger();  // lit: white, which the inverted frame sets
    QCOMPARE(job.spec.load().stillBackground, uint8_t{255});
    backgrounds->actions().at(3)->trigger();
    QCOMPARE(job.spec.load().stillBackground, uint8_t{0});
    QMenu* panel = menu(dlg, "panelMenu");
    emit panel->aboutToShow();
    QAction* mark = nullptr;
    for (QAction* a : panel->actions())
        if (a->isCheckable() && a->text().contains(QStringLiteral("标记"))) mark = a;
    QVERIFY(mark && !mark->isChecked());
    mark->trigger();
    QVERIFY(dlg.settings().params.mark);
}

// The drawing comes from the packer: a table of rules and where pixels land.
void MenuBarTest::ruleHelpDrawsTheCurrentRulesBytes() {
    struct Place {
        int x, y, byte, bit;
    };
    struct Case {
        const char* code;
        std::vector<Place> places;
    };
    const Case cases[] = {
        {"MHBH-LURD-L-N", {{0, 0, 0, 0}, {7, 0, 0, 7}, {8, 0, 1, 0}, {0, 1, 2, 0}}},
        {"MHBH-LURD-M-N", {{0, 0, 0, 7}, {7, 0, 0, 0}, {15, 15, 31, 0}}},
        // Pages: a byte is a column of 8 rows, the top row in bit 0.
        {"MHBV-LURD-L-N", {{0, 0, 0, 0}, {0, 7, 0, 7}, {1, 0, 1, 0}, {0, 8, 16, 0}}},
        // From the right: the first byte holds the top row's right end.
        {"MHBH-RULD-L-N", {{15, 0, 0, 0}, {8, 0, 0, 7}, {0, 0, 1, 7}}},
        {"MVBV-LURD-M-N", {{0, 0, 0, 7}, {0, 7, 0, 0}, {0, 8, 1, 7}, {1, 0, 2, 7}}},
    };
    for (const Case& c : cases) {
        ModuloRule rule;
        QVERIFY(parseRuleCode(c.code, rule));
        const std::vector<PixelPlace> places = pixelPlaces(rule, 16, 16);
        QCOMPARE(places.size(), size_t{256});
        for (const Place& p : c.places) {
            const PixelPlace& got = places[static_cast<size_t>(p.y) * 16 + p.x];
            QVERIFY2(got.byte == p.byte && got.bit == p.bit,
                     qPrintable(QStringLiteral("%1 (%2,%3): byte %4 bit %5")
                                    .arg(QString::fromLatin1(c.code))
                                    .arg(p.x)
                                    .arg(p.y)
                                    .arg(got.byte)
                                    .arg(got.bit)));
        }
    }
    // The menu entry opens it for the window's current rule.
    ConvertJob job;
    MainWindow dlg(job);
    dlg.applyPreset(findPanelPreset("ssd1306-128x64"), false);
    QString shownFor;
    std::vector<PixelPlace> shown;
    dlg.openHelp = [&](QDialog& help) {
        auto& rules = static_cast<CRuleHelpDlg&>(help);
        shown = rules.layoutView()->places();
        shownFor = help.findChild<QLabel*>(QStringLiteral("ruleHelpText"))->text();
    };
    dlg.ruleHelpAction()->trigger();
    QVERIFY(shownFor.contains(QStringLiteral("MHBV-LURD-L-N")));
    // (0,1) is bit 1 of the first byte in pages; MHBH would put it in byte 2.
    QCOMPARE(shown.size(), size_t{256});
    QCOMPARE(shown.at(16).byte, 0);
    QCOMPARE(shown.at(16).bit, 1);

    // A byte's number and its first pixel's bit share a cell without covering
    // each other, at every digit the drawing writes, and stay inside it.
    CRuleHelpDlg help(ModuloRule{});
    const ByteLayoutView* view = help.layoutView();
    const QRect cell(0, 0, view->sizeHint().width() / 16, view->sizeHint().height() / 16);
    const QFontMetrics bitMetrics(view->bitFont()), byteMetrics(view->byteFont());
    for (int bit = 0; bit < 8; ++bit) {
        for (int byte = 0; byte < 8; ++byte) {
            const QRect bitText = bitMetrics.boundingRect(
                ByteLayoutView::bitPlace(cell), Qt::AlignRight | Qt::AlignBottom,
                QString::number(bit));
            const QRect byteText = byteMetrics.boundingRect(
                ByteLayoutView::bytePlace(cell), Qt::AlignLeft | Qt::AlignTop,
                QString::number(byte));
            QVERIFY2(!bitText.intersects(byteText),
                     qPrintable(QStringLiteral("bit %1 byte %2").arg(bit).arg(byte)));
            QVERIFY(cell.contains(bitText) && cell.contains(byteText));
        }
    }
}

// Name, layout and PROGMEM reach the settings; a name C cannot declare keeps OK off.
void MenuBarTest::panelDialogTakesTheCArrayChoices() {
    ConvertJob job;
    MainWindow dlg(job);
    struct Case {
        const char* name;
        int layout;
        bool progmem;
        bool accepted;
    };
    const Case cases[] = {
        {"walk", 1, true, true},
        {"", 0, false, true},
        {"2fast", 0, false, false},
        {"__x", 0, false, false},
    };
    for (const Case& c : cases) {
        const CArrayStyle before = dlg.settings().cArray;
        bool okEnabled = false;
        dlg.openPanel = [&](CPanelDlg& panel) {
            typeInto(panel.nameEdit(), QString::fromLatin1(c.name));
            panel.layoutBox()->setCurrentIndex(c.layout);
            panel.progmemBox()->setChecked(c.progmem);
            okEnabled = panel.okButton()->isEnabled();
            panel.okButton()->click();
            return panel.result();
        };
        dlg.panelAction()->trigger();
        QCOMPARE(okEnabled, c.accepted);
        const CArrayStyle& after = dlg.settings().cArray;
        if (!c.accepted) {
            QCOMPARE(after.name, before.name);
            continue;
        }
        QCOMPARE(after.name, std::string(c.name));
        QVERIFY(after.layout == (c.layout == 1 ? CLayout::Frames : CLayout::Flat));
        QCOMPARE(after.progmem, c.progmem);
    }
    // The dialog opens with what the window holds.
    dlg.settings().cArray = {"logo", CLayout::Frames, true};
    bool opensWithThem = false;
    dlg.openPanel = [&opensWithThem](CPanelDlg& panel) {
        opensWithThem = panel.nameEdit()->text() == QStringLiteral("logo") &&
                        panel.layoutBox()->currentIndex() == 1 && panel.progmemBox()->isChecked();
        return 0;
    };
    dlg.panelAction()->trigger();
    QVERIFY(opensWithThem);
}

void MenuBarTest::recentSourcesAndDroppedFiles() {
    QTemporaryDir dir;
    QStringList clips;
    for (int i = 0; i < 12; ++i) {
        clips << dir.filePath(QStringLiteral("c%1.avi").arg(i));
        QVERIFY(writeClip(clips.back().toStdString(), 2, 10));
    }
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    for (const QString& clip : clips) dlg.openSource(clip);
    dlg.openSource(clips[5]);  // again: it moves to the front
    QCOMPARE(dlg.recentSources().size(), qsizetype{10});
    QCOMPARE(dlg.recentSources().front(), clips[5]);
    QCOMPARE(dlg.recentSources().at(1), clips[11]);
    QVERIFY(!dlg.recentSources().contains(clips[0]) && !dlg.recentSources().contains(clips[1]));
    // The menu opens one.
    QMenu* recent = menu(dlg, "recentMenu");
    emit recent->aboutToShow();
    recent->actions().at(1)->trigger();
    QCOMPARE(dlg.settings().sourcePath, clips[11].toStdString());

    // A dropped settings file is loaded, whatever its name and with the
    // comment a saved one starts with; anything else is opened as the source.
    const QString ini = dir.filePath(QStringLiteral("panel.txt"));
    QVERIFY(writeText(ini, "glyphex-settings = 1\nwidth = 24\nheight = 16\n"));
    QVERIFY(dlg.takeDroppedFile(ini));
    QCOMPARE(edit(dlg, "outWidthEdit")->text(), QStringLiteral("24"));
    WindowSettings saved = dlg.settings();
    saved.params.outWidth = 40;
    const QString savedIni = dir.filePath(QStringLiteral("saved.ini"));
    QCOMPARE(writeSettingsFile(savedIni.toStdString(), saved).error, SettingsFileError::None);
    QVERIFY(dlg.takeDroppedFile(savedIni));
    QCOMPARE(edit(dlg, "outWidthEdit")->text(), QStringLiteral("40"));
    QCOMPARE(dlg.settings().sourcePath, clips[11].toStdString());
    QVERIFY(dlg.takeDroppedFile(clips[3]));
    QCOMPARE(dlg.settings().sourcePath, clips[3].toStdString());
    QVERIFY(!dlg.takeDroppedFile(dir.path()));
    QVERIFY(log.shown.empty());
    // Through Qt's drop event, as a file manager drops it.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(clips[4])});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &drop);
    QCOMPARE(dlg.settings().sourcePath, clips[4].toStdString());
}

QTEST_MAIN(MenuBarTest)
#include "menu_bar_test.moc"
