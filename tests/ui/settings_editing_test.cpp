// The window's wiring of the settings rules: radios, sliders, level and range
// fields with their settle timers, output fields, fit boxes and "修改".
#include <QSlider>
#include <QTest>

#include "tests/ui/ui_test_util.h"

using namespace uitest;

class SettingsEditingTest : public QObject {
    Q_OBJECT
private slots:
    void algorithmRadiosSetTheLevels();
    void typedLevelsSettleAfterASecond();
    void slidersRebinariseTheStillPicture();
    void outputFieldsAreClamped();
    void cropFieldsAreClampedWhenModifying();
    void modifyWithoutASource();
    void fitBoxesExcludeEachOther();
};

void SettingsEditingTest::algorithmRadiosSetTheLevels() {
    ConvertJob job;
    CGlyphexDlg dlg(job);
    struct Case {
        const char* radio;
        bool grayEnabled;
        const char* grayText;
        const char* thresholdText;
        BinariseAlgorithm algorithm;
    };
    const Case cases[] = {
        {"thresholdRadio", false, "16", "128", BinariseAlgorithm::Threshold},
        {"multiThresholdRadio", true, "4", "128", BinariseAlgorithm::MultiThreshold},
        {"standardDiffusionRadio", true, "16", "128", BinariseAlgorithm::StandardDiffusion},
    };
    for (const Case& c : cases) {
        child<QSlider>(dlg, "thresholdSlider")->setValue(500);  // moved away first
        button(dlg, c.radio)->click();
        QVERIFY(dlg.settings().algorithm == c.algorithm);
        QCOMPARE(child(dlg, "graySlider")->isEnabled(), c.grayEnabled);
        QCOMPARE(edit(dlg, "grayEdit")->isEnabled(), c.grayEnabled);
        QCOMPARE(edit(dlg, "grayEdit")->text(), QString::fromUtf8(c.grayText));
        QCOMPARE(edit(dlg, "thresholdEdit")->text(), QString::fromUtf8(c.thresholdText));
        QCOMPARE(child<QSlider>(dlg, "thresholdSlider")->value(), 12800);
        QCOMPARE(dlg.settings().threshold, 128.0);
    }
}

void SettingsEditingTest::typedLevelsSettleAfterASecond() {
    ConvertJob job;
    CGlyphexDlg dlg(job);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    struct Case {
        const char* typed;
        const char* shown;
        double threshold;
        int position;
    };
    const Case cases[] = {
        {"300", "256", 256, 25600},
        {"12.25", "12", 12.25, 1225},
        {"abc", "1", 1, 100},
    };
    for (const Case& c : cases) {
        typeInto(edit(dlg, "thresholdEdit"), QString::fromUtf8(c.typed));
        // While the field has the focus, the slider leaves the text alone.
        QCOMPARE(edit(dlg, "thresholdEdit")->text(), QString::fromUtf8(c.typed));
        QTRY_COMPARE_WITH_TIMEOUT(edit(dlg, "thresholdEdit")->text(), QString::fromUtf8(c.shown),
                                  3000);
        QCOMPARE(child<QSlider>(dlg, "thresholdSlider")->value(), c.position);
        QCOMPARE(dlg.settings().threshold, c.threshold);
    }
}

void SettingsEditingTest::slidersRebinariseTheStillPicture() {
    ConvertJob job;
    CGlyphexDlg dlg(job);
    button(dlg, "thresholdRadio")->click();
    const cv::Mat before = dlg.panes().output.clone();
    child<QSlider>(dlg, "thresholdSlider")->setValue(300);  // threshold 3: almost all light
    QCOMPARE(edit(dlg, "thresholdEdit")->text(), QStringLiteral("3"));
    QCOMPARE(dlg.settings().threshold, 3.0);
    const cv::Mat after = dlg.panes().output;
    QVERIFY(cv::countNonZero(after) > cv::countNonZero(before));
}

void SettingsEditingTest::outputFieldsAreClamped() {
    ConvertJob job;
    CGlyphexDlg dlg(job);
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"outputRateEdit", "1000", "600"}, {"outputRateEdit", "-5", "0"},
        {"outWidthEdit", "0", "1"},        {"outWidthEdit", "5000", "1920"},
        {"outHeightEdit", "2000", "1080"}, {"outHeightEdit", "64", "64"},
    };
    for (const Case& c : cases) {
        typeInto(edit(dlg, c.field), QString::fromUtf8(c.typed));
        QCOMPARE(edit(dlg, c.field)->text(), QString::fromUtf8(c.shown));
    }
}

void SettingsEditingTest::cropFieldsAreClampedWhenModifying() {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("c.avi"));
    QVERIFY(writeClip(clip.toStdString(), 3, 10, 64, 48));
    ConvertJob job;
    CGlyphexDlg dlg(job);
    MessageLog log;
    log.attach(dlg);
    chooseFiles(dlg, clip);
    QCOMPARE(edit(dlg, "cropWidthEdit")->text(), QStringLiteral("64"));
    button(dlg, "modifyCheck")->click();
    QVERIFY(log.shown.empty());
    QVERIFY(edit(dlg, "cropXEdit")->isEnabled());
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"cropXEdit", "700", "63"},
        {"cropWidthEdit", "0", "1"},
        {"cropWidthEdit", "900", "64"},
        {"sourceRateEdit", "1000", "600"},
    };
    for (const Case& c : cases) {
        typeInto(edit(dlg, c.field), QString::fromUtf8(c.typed));
        QCOMPARE(edit(dlg, c.field)->text(), QString::fromUtf8(c.shown));
    }
    // Clearing "修改" brings the probed values back and locks the fields.
    button(dlg, "modifyCheck")->click();
    QVERIFY(!edit(dlg, "cropXEdit")->isEnabled());
    QCOMPARE(edit(dlg, "cropXEdit")->text(), QStringLiteral("0"));
    QCOMPARE(edit(dlg, "cropWidthEdit")->text(), QStringLiteral("64"));
    QCOMPARE(edit(dlg, "sourceRateEdit")->text(), QStringLiteral("10"));
}

void SettingsEditingTest::modifyWithoutASource() {
    ConvertJob job;
    CGlyphexDlg dlg(job);
    MessageLog log;
    log.attach(dlg);
    button(dlg, "modifyCheck")->click();
    QCOMPARE(log.shown.size(), size_t{1});
    QCOMPARE(log.shown[0].first, QStringLiteral("请先打开一个视频文件"));
    QCOMPARE(log.shown[0].second, QMessageBox::Warning);
    QVERIFY(!button(dlg, "modifyCheck")->isChecked());
    QVERIFY(!edit(dlg, "cropXEdit")->isEnabled());
}

void SettingsEditingTest::fitBoxesExcludeEachOther() {
    ConvertJob job;
    CGlyphexDlg dlg(job);
    struct Case {
        const char* box;
        bool autoFitInput, fillInput, autoFitOutput, fillOutput;
        FitMode inputFit, outputFit;
    };
    const Case cases[] = {
        {"fillInputCheck", false, true, false, false, FitMode::Fill, FitMode::Centre},
        {"autoFitInputCheck", true, false, false, false, FitMode::AutoFit, FitMode::Centre},
        {"autoFitInputCheck", false, false, false, false, FitMode::Centre, FitMode::Centre},
        {"autoFitOutputCheck", false, false, true, false, FitMode::Centre, FitMode::AutoFit},
        {"fillOutputCheck", false, false, false, true, FitMode::Centre, FitMode::Fill},
    };
    for (const Case& c : cases) {
        button(dlg, c.box)->click();
        QCOMPARE(button(dlg, "autoFitInputCheck")->isChecked(), c.autoFitInput);
        QCOMPARE(button(dlg, "fillInputCheck")->isChecked(), c.fillInput);
        QCOMPARE(button(dlg, "autoFitOutputCheck")->isChecked(), c.autoFitOutput);
        QCOMPARE(button(dlg, "fillOutputCheck")->isChecked(), c.fillOutput);
        QVERIFY(dlg.settings().inputFit == c.inputFit);
        QVERIFY(dlg.settings().outputFit == c.outputFit);
    }
}

QTEST_MAIN(SettingsEditingTest)
#include "settings_editing_test.moc"
