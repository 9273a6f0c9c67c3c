// The window's layout: the panes grow and shrink with it while the controls
// keep their places, the pictures placed in the panes by the same fit rules;
// every text fits its box in both languages.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <opencv2/videoio.hpp>

#include "imaging/frame_geometry.h"
#include "tests/ui/ui_test_util.h"
#include "ui/pane.h"
#include "ui/rules_dlg.h"
#include "ui/ui_language.h"

using namespace uitest;

namespace {

QSize matSize(const cv::Mat& m) { return {m.cols, m.rows}; }

// Every text of root's widgets wider than its box, with the room it had.
QStringList cutTexts(QWidget* root) {
    QStringList cut;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        const QFontMetrics fm = w->fontMetrics();
        int needs = -1, room = w->width();
        QString text;
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            text = static_cast<QAbstractButton*>(w)->text();
            needs = w->sizeHint().width();
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            text = b->text().remove(QLatin1Char('&'));
            needs = fm.horizontalAdvance(text) + 4;
        } else if (auto* l = qobject_cast<QLabel*>(w);
                   l && !l->wordWrap() && l->pixmap().isNull()) {
            text = l->text();
            needs = fm.horizontalAdvance(text);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            text = g->title();
            needs = fm.horizontalAdvance(text) + 8;
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            text = e->text();
            needs = fm.horizontalAdvance(text);
            // A line edit keeps 2 pixels each side inside its frame.
            room = e->contentsRect().width() - 4;
        }
        if (needs > room)
            cut << QStringLiteral("%1 \"%2\": %3 > %4")
                       .arg(w->objectName(), text)
                       .arg(needs)
                       .arg(room);
    }
    return cut;
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { applyUiLanguage(UiLanguage::Chinese); }
    void panesGrowWithTheWindow();
    void textsFitTheirBoxesInBothLanguages();
    void aProbedRateShowsWhatFitsAndKeepsItsDigits();
};

void WindowLayoutTest::panesGrowWithTheWindow() {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("c.avi"));
    QVERIFY(writeClip(clip.toStdString(), 3, 10));
    cv::Mat first;
    {
        cv::VideoCapture capture(clip.toStdString());
        QVERIFY(capture.read(first));
    }
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* source = child<PaneFrame>(dlg, "sourcePane");
    auto* result = child<PaneFrame>(dlg, "resultPane");
    QCOMPARE(source->clientSize(), QSize(380, 240));
    QCOMPARE(result->clientSize(), QSize(380, 240));
    QWidget* start = child(dlg, "startButton");
    const QPoint startAt = start->mapTo(&dlg, QPoint(0, 0));
    const QSize startSize = start->size();
    chooseFiles(dlg, clip);
    QVERIFY(log.shown.empty());

    for (const QSize window : {QSize(1200, 850), QSize(795, 551), QSize(1000, 700)}) {
        dlg.resize(window);
        QTRY_COMPARE(dlg.size(), window);
        QTRY_VERIFY2(matSize(dlg.panes().input) == source->clientSize() &&
                         matSize(dlg.panes().output) == result->clientSize(),
                     qPrintable(QStringLiteral("%1x%2 in %3x%4, %5x%6 in %7x%8")
                                    .arg(dlg.panes().input.cols)
                                    .arg(dlg.panes().input.rows)
                                    .arg(source->clientSize().width())
                                    .arg(source->clientSize().height())
                                    .arg(dlg.panes().output.cols)
                                    .arg(dlg.panes().output.rows)
                                    .arg(result->clientSize().width())
                                    .arg(result->clientSize().height())));
        // The two panes share the width; the controls stay where they were.
        QVERIFY(std::abs(source->width() - result->width()) <= 1);
        QCOMPARE(start->mapTo(&dlg, QPoint(0, 0)), startAt);
        QCOMPARE(start->size(), startSize);
        QCOMPARE(dlg.settings().sourcePaneWidth, uint32_t(source->clientSize().width()));
        QCOMPARE(dlg.settings().sourcePaneHeight, uint32_t(source->clientSize().height()));
        // The source is placed in the new pane by the pane's own fit rule.
        cv::Mat expected = cv::Mat::zeros(dlg.panes().input.size(), CV_8UC3);
        fitInto(first, expected, dlg.settings().inputFit);
        QVERIFY(cv::norm(expected, dlg.panes().input, cv::NORM_INF) == 0);
        // The output size is the settings', not the pane's.
        QCOMPARE(dlg.settings().params.outWidth, 380u);
        QCOMPARE(dlg.settings().params.outHeight, 240u);
    }
    QVERIFY(source->clientSize().width() > 380 && source->clientSize().height() > 240);
}

// At the default size no label, box, button, group title or typical field
// value is wider than its place, in English or in Chinese; the rules
// dialog's radios included.
void WindowLayoutTest::textsFitTheirBoxesInBothLanguages() {
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        applyUiLanguage(language);
        ConvertJob job;
        MainWindow dlg(job);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Values as long as they commonly get.
        for (const auto& [name, value] :
             {std::pair{"sourceRateEdit", "23.976"}, std::pair{"outputRateEdit", "29.97"},
              std::pair{"startTimeEdit", "123.456"}, std::pair{"endTimeEdit", "123.456"},
              std::pair{"cropXEdit", "1920"}, std::pair{"cropYEdit", "1080"},
              std::pair{"cropWidthEdit", "1920"}, std::pair{"cropHeightEdit", "1080"},
              std::pair{"outWidthEdit", "1920"}, std::pair{"outHeightEdit", "1080"},
              std::pair{"grayEdit", "16.00"}, std::pair{"thresholdEdit", "128.00"}})
            setQuietly(edit(dlg, name), QString::fromLatin1(value));
        CRulesDlg rules(dlg.settings().params);
        rules.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rules));
        const QStringList cut = cutTexts(&dlg) + cutTexts(&rules);
        QVERIFY2(cut.isEmpty(),
                 qPrintable((language == UiLanguage::English ? "English: " : "Chinese: ") +
                            cut.join(QStringLiteral(" | "))));
    }
}

// A measured rate such as 29.9664848 shows three decimals, which fit; read
// back unchanged it keeps every digit for the run; typed over it is the
// typed one.
void WindowLayoutTest::aProbedRateShowsWhatFitsAndKeepsItsDigits() {
    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QLineEdit* rate = edit(dlg, "sourceRateEdit");
    struct Case {
        double rate;
        const char* shown;
    };
    const Case cases[] = {{29.9664848, "29.966"}, {25, "25"}, {23.976, "23.976"}, {0.5, "0.5"}};
    for (const Case& c : cases) {
        dlg.settings().sourceRate = c.rate;
        dlg.writeControls();
        QCOMPARE(rate->text(), QString::fromLatin1(c.shown));
        QVERIFY2(QFontMetrics(rate->font()).horizontalAdvance(rate->text()) <=
                     rate->contentsRect().width() - 4,
                 c.shown);
        QVERIFY(dlg.readControls());
        QCOMPARE(dlg.settings().sourceRate, c.rate);
    }
    setQuietly(rate, QStringLiteral("29.97"));
    QVERIFY(dlg.readControls());
    QCOMPARE(dlg.settings().sourceRate, 29.97);
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
