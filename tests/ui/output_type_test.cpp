// The window writes the type its output's name says, whichever way the name
// reached it, and the same bytes glyphex-cli writes for that name.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <functional>

#include "tests/support/clip_fixture.h"
#include "tests/ui/ui_test_util.h"

using namespace uitest;

namespace {

// Each case runs one conversion twice, through MainWindow and through glyphex-cli, and requires
// both folders to end up with the same files, byte for byte. A table pairs a way of giving the
// window its output name with the option or settings file that gives the command line the same
// name. Each side has its own folder per case, so whatever a run writes can be listed and compared
// without knowing its name beforehand. Without GLYPHEX_CLI defined, the test is skipped.
constexpr int kRunTimeoutMs = 60000;

// A file manager's drop of one file onto target.
void dropFile(QWidget* target, const QString& path) {
    // A failed QVERIFY in here returns from this helper alone: the calling test goes on, though
    // already marked as failed. The events hold only a pointer to data, so it has to outlive both
    // sendEvent calls.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(QUrl::fromLocalFile(path).toString());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

void writeText(const QString& path, const char* text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Every file of a folder, by name, with its bytes.
std::map<QString, std::vector<uint8_t>> filesIn(const QString& folder) {
    std::map<QString, std::vector<uint8_t>> files;
    // Keys are bare names, so files from two folders can be matched. QDir::Files leaves out
    // subfolders and hidden files.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files[name] = fixture::readFile((folder + QLatin1Char('/') + name).toStdString());
    return files;
}

}  // namespace

class OutputTypeTest : public QObject {
    Q_OBJECT
private slots:
    void everyWayANameArrivesWritesWhatTheCommandLineWrites();
};

void OutputTypeTest::everyWayANameArrivesWritesWhatTheCommandLineWrites() {
#ifndef GLYPHEX_CLI
    QSKIP("glyphex-cli is not built");
#else
    fixture::TempDir temp;
    const QString root = QString::fromStdString(temp.root());
    const QString clip = root + QStringLiteral("/clip.avi");
    QVERIFY(fixture::writeNumberedClip(clip.toStdString(), 20, 10));

    // dir: the case's own folder, the window's or the command line's.
    using Name = std::function<void(MainWindow&, const QString& dir)>;
    const auto typed = [](const char* file) -> Name {
        return [file](MainWindow& dlg, const QString& dir) {
            typeInto(edit(dlg, "outputPathEdit"), dir + QLatin1Char('/') + QLatin1String(file));
        };
    };
    // A settings file beside the output, with the size in it.
    const auto fromSettings = [](const char* lines, bool dropped) -> Name {
        // lines is only a pointer, so the text must live as long as the case table; the constexpr
        // arrays below do, being locals of the same function.
        return [lines, dropped](MainWindow& dlg, const QString& dir) {
            const QString ini = dir + QStringLiteral("/look.ini");
            writeText(ini, lines);
            if (dropped) {
                dropFile(&dlg, ini);
            } else {
                dlg.chooseSettingsToLoad = [ini] { return ini; };
                button(dlg, "loadSettingsButton")->click();
            }
        };
    };
    // The output name is relative. The comparison works only if both programs resolve it against
    // the folder of look.ini, as the file has to turn up in windowDir and in cliDir.
    constexpr char kNamesHeader[] = "glyphex-settings = 1\nwidth = 32\nheight = 16\noutput = from-file.h\n";
    // The name ends in .bin but format asks for C, so the case expects LCDData in the file despite
    // its extension.
    constexpr char kAsksC[] =
        "glyphex-settings = 1\nwidth = 32\nheight = 16\noutput = asked.bin\nformat = c\n";
    constexpr char kNamesPictures[] =
        "glyphex-settings = 1\nwidth = 32\nheight = 16\noutput = dropped-set.xbm\n";

    struct Case {
        // Each row sets exactly one of cliOutput and settings. settings must be the same text that
        // give writes, because look.ini itself is among the files compared.
        const char* name;
        Name give;                 // how the window gets the name
        const char* cliOutput;     // -o for glyphex-cli; null: from its --settings file
        const char* settings;      // the settings file both read, when there is one
        const char* mark;          // what the output must hold, past being the same
    };
    const Case cases[] = {
        {"typed .h", typed("typed.h"), "typed.h", nullptr, "#ifndef"},
        {"typed .c", typed("typed.c"), "typed.c", nullptr, "LCDData"},
        {"typed .xbm", typed("typed.xbm"), "typed.xbm", nullptr, "#define"},
        {"typed .bin", typed("typed.bin"), "typed.bin", nullptr, nullptr},
        {"typed upper-case .H", typed("UPPER.H"), "UPPER.H", nullptr, "#ifndef"},
        {"typed .bin over a chosen .c",
         [](MainWindow& dlg, const QString& dir) {
             // Chooses first.c before later.bin is typed over it. If the window still wrote
             // first.c, the lookup among the command line's files would fail, as glyphex-cli is
             // given later.bin alone.
             dlg.chooseOutputFile = [dir] { return dir + QStringLiteral("/first.c"); };
             button(dlg, "outputOpenButton")->click();
             typeInto(edit(dlg, "outputPathEdit"), dir + QStringLiteral("/later.bin"));
         },
         "later.bin", nullptr, nullptr},
        {"chosen .h",
         [](MainWindow& dlg, const QString& dir) {
             dlg.chooseOutputFile = [dir] { return dir + QStringLiteral("/chosen.h"); };
             button(dlg, "outputOpenButton")->click();
         },
         "chosen.h", nullptr, "#ifndef"},
        {"dropped onto the output field .h",
         [](MainWindow& dlg, const QString& dir) {
             dropFile(edit(dlg, "outputPathEdit"), dir + QStringLiteral("/dropped.h"));
             // The drop also carries the file URL as text, so this tells a field holding the bare
             // path from one that took the URL.
             QCOMPARE(edit(dlg, "outputPathEdit")->text(), dir + QStringLiteral("/dropped.h"));
         },
         "dropped.h", nullptr, "#ifndef"},
        {"loaded settings file naming a .h", fromSettings(kNamesHeader, false), nullptr,
         kNamesHeader, "#ifndef"},
        {"loaded settings file asking C for a .bin", fromSettings(kAsksC, false), nullptr,
         kAsksC, "LCDData"},
        {"dropped settings file naming a .xbm", fromSettings(kNamesPictures, true), nullptr,
         kNamesPictures, "#define"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString tag = QString::number(index++);
        const QString windowDir = root + QStringLiteral("/window-") + tag;
        const QString cliDir = root + QStringLiteral("/cli-") + tag;
        QVERIFY(QDir().mkpath(windowDir));
        QVERIFY(QDir().mkpath(cliDir));

        // Built anew so that no name or format carries over between cases. job comes first because
        // dlg is constructed on it and locals are destroyed in reverse order.
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        dlg.settleIntervalMs = 20;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        chooseFiles(dlg, clip);
        // With a settings file the size comes from its width and height lines; otherwise it is
        // typed, to match the --size 32x16 below.
        if (!c.settings) {
            typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("32"));
            typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("16"));
        }
        c.give(dlg, windowDir);
        // Checked before Start too, so a message caused by giving the name is not mistaken for one
        // from the run.
        QVERIFY2(log.shown.empty(), c.name);
        button(dlg, "startButton")->click();
        QVERIFY2(QTest::qWaitFor([&] { return !dlg.runActive() && !dlg.progressTimerActive(); },
                                 kRunTimeoutMs),
                 c.name);
        QVERIFY2(log.shown.empty(), c.name);

        QStringList options{"convert", clip, "--quiet", "--end", "2"};
        if (c.settings) {
            writeText(cliDir + QStringLiteral("/look.ini"), c.settings);
            options << "--settings" << cliDir + QStringLiteral("/look.ini");
        } else {
            options << "-o" << cliDir + QLatin1Char('/') + QLatin1String(c.cliOutput) << "--size"
                    << "32x16";
        }
        QProcess cli;
        cli.start(QStringLiteral(GLYPHEX_CLI), options);
        QVERIFY2(cli.waitForFinished(kRunTimeoutMs), c.name);
        QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0,
                 cli.readAllStandardError().constData());

        const auto fromWindow = filesIn(windowDir);
        const auto fromCli = filesIn(cliDir);
        QStringList names;
        for (const auto& [name, bytes] : fromWindow) names << name;
        // look.ini lies in the folder too, so a settings case needs at least two files to prove an
        // output was written; the others need one.
        QVERIFY2(fromWindow.size() > (c.settings ? 1u : 0u), c.name);
        for (const auto& [name, bytes] : fromWindow) {
            const auto there = fromCli.find(name);
            QVERIFY2(there != fromCli.end(),
                     qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": only the window "
                                                                          "wrote ") + name));
            QVERIFY2(bytes == there->second,
                     qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") + name +
                                QStringLiteral(" differs")));
        }
        // Every window file has been found on the other side by now, so equal counts mean the
        // command line wrote nothing extra.
        QVERIFY2(fromWindow.size() == fromCli.size(),
                 qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": the window wrote ") +
                            names.join(QStringLiteral(", "))));
        if (c.mark) {
            bool marked = false;
            for (const auto& [name, bytes] : fromWindow) {
                // look.ini is input, so a match in it would prove nothing about the output.
                if (name.endsWith(QStringLiteral(".ini"))) continue;
                marked = marked || std::string(bytes.begin(), bytes.end()).find(c.mark) !=
                                       std::string::npos;
            }
            QVERIFY2(marked, c.name);
        }
    }
#endif
}

QTEST_MAIN(OutputTypeTest)
#include "output_type_test.moc"
