// What the window keeps between starts: its last settings and the folders its
// choosers last chose in, in the user's config folder, and nothing for a
// window started fresh. Each test has a config folder of its own.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/ui/ui_test_util.h"
#include "ui/kept_state.h"

using namespace uitest;

namespace {

// The folder the window's own chooser opens in when button is clicked.
QString chooserFolder(MainWindow& dlg, const char* buttonName) {
    QString folder;
    QTimer::singleShot(0, &dlg, [&] {
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            folder = chooser->directory().absolutePath();
            chooser->reject();
        }
    });
    button(dlg, buttonName)->click();
    return folder;
}

}  // namespace

class KeptStateTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void settingsAndFoldersSurviveARestart();
    void aFolderSinceRemovedIsNotBroughtBack();
    void refusedKeptSettingsAreSaid();

private:
    std::unique_ptr<QTemporaryDir> config_;
};

void KeptStateTest::init() {
    // Never the user's own settings.
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
    QCOMPARE(keptStateFolder(), config_->filePath(QStringLiteral("glyphex")));
}

void KeptStateTest::settingsAndFoldersSurviveARestart() {
    QTemporaryDir work;
    struct Folder {
        const char* name;
        QString DialogFolders::*member;
        const char* chooserButton;  // nullptr: Qt's static chooser, not caught here
    };
    const Folder folders[] = {
        {"clips", &DialogFolders::source, "sourceOpenButton"},
        {"frames", &DialogFolders::output, "outputOpenButton"},
        {"presets", &DialogFolders::settings, nullptr},
    };
    for (const Folder& f : folders) QVERIFY(QDir(work.path()).mkdir(QString::fromLatin1(f.name)));
    const QString clip = work.filePath(QStringLiteral("clips/clip.avi"));
    QVERIFY(writeClip(clip.toStdString(), 6, 10, 96, 72));
    const QString output = work.filePath(QStringLiteral("frames/clip.bin"));
    const QString saved = work.filePath(QStringLiteral("presets/panel.ini"));

    {
        ConvertJob job;
        MainWindow first(job);
        MessageLog log;
        log.attach(first);
        chooseFiles(first, clip, output);
        typeInto(edit(first, "outWidthEdit"), QStringLiteral("64"));
        button(first, "invertCheck")->click();
        first.chooseSettingsToSave = [saved] { return saved; };
        button(first, "saveSettingsButton")->click();
        QVERIFY(log.shown.empty());
        first.setPanelOneLit(true);
        keepState(first, keptStateFolder());
    }
    QVERIFY(QFileInfo::exists(keptStateFolder() + QStringLiteral("/last-settings.ini")));
    QVERIFY(QFileInfo::exists(keptStateFolder() + QStringLiteral("/folders.ini")));

    struct Case {
        const char* what;
        bool restored;  // false: started with --fresh
    };
    for (const Case& c : {Case{"restarted", true}, Case{"fresh", false}}) {
        ConvertJob job;
        MainWindow next(job);
        if (c.restored) restoreKeptState(next, keptStateFolder());
        QCOMPARE(edit(next, "sourcePathEdit")->text(), c.restored ? clip : QString());
        QCOMPARE(edit(next, "outputPathEdit")->text(), c.restored ? output : QString());
        QCOMPARE(edit(next, "outWidthEdit")->text(),
                 QString::fromLatin1(c.restored ? "64" : "380"));
        QCOMPARE(button(next, "invertCheck")->isChecked(), c.restored);
        // The recent sources and the panel's polarity come back too.
        QCOMPARE(next.recentSources(), c.restored ? QStringList{clip} : QStringList{});
        QCOMPARE(next.panelOneLit(), c.restored);
        next.show();
        for (const Folder& f : folders) {
            const QString expected =
                c.restored ? work.filePath(QString::fromLatin1(f.name)) : QString();
            QVERIFY2(next.folders().*f.member == expected, f.name);
            // The chooser itself opens there.
            if (c.restored && f.chooserButton)
                QCOMPARE(chooserFolder(next, f.chooserButton), expected);
        }
    }
}

void KeptStateTest::aFolderSinceRemovedIsNotBroughtBack() {
    QTemporaryDir work;
    const QString gone = work.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(gone));
    {
        ConvertJob job;
        MainWindow first(job);
        first.folders().source = gone;
        first.folders().output = work.path();
        keepState(first, keptStateFolder());
    }
    QVERIFY(QDir(gone).removeRecursively());
    ConvertJob job;
    MainWindow next(job);
    restoreKeptState(next, keptStateFolder());
    QCOMPARE(next.folders().source, QString());
    QCOMPARE(next.folders().output, work.path());
}

// Kept settings that no longer read (another version, a hand edit) leave the
// window at its defaults, and the user is told so rather than left to wonder.
void KeptStateTest::refusedKeptSettingsAreSaid() {
    QVERIFY(QDir().mkpath(keptStateFolder()));
    QFile file(keptStateFolder() + QStringLiteral("/last-settings.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("glyphex-settings = 1\nwidth = 64\nrate = 9000\n");
    file.close();
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    restoreKeptState(dlg, keptStateFolder());
    QCOMPARE(edit(dlg, "outWidthEdit")->text(), QStringLiteral("380"));
    QCOMPARE(log.shown.size(), size_t{1});
    QVERIFY2(log.shown[0].first.contains(QStringLiteral("last-settings.ini")),
             qPrintable(log.shown[0].first));
    QVERIFY2(log.shown[0].first.contains(QStringLiteral("3")), qPrintable(log.shown[0].first));
}

QTEST_MAIN(KeptStateTest)
#include "kept_state_test.moc"
