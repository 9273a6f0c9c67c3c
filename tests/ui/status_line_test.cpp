// The status line under the run buttons, to the byte.
#include <QTest>
#include <limits>

#include "ui/status_line.h"

namespace {

// Stands for a rate that no comparison can order, since NaN > 0 is false.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The worked example: a conversion 20 s in.
RunProgress example() {
    // Skipped and repeated are not set here, and the -0+0 in the expected text relies on their
    // defaults being zero.
    RunProgress p;
    p.mode = RunMode::ConvertNew;
    // Feeds two places: 100 frames in 20 s read 5.00FPS, and the position (0 + 100) / 25 reads
    // 4.000s.
    p.outputs = 100;
    p.decoded = 101;
    p.inputs = 100;
    p.written = 100;
    p.startOut = 0;
    // Gives both the range length, 250 - 0, and the end time, 250 / 25 = 10.000s.
    p.endOut = 250;
    p.outputRate = 25;
    p.elapsedMs = 20000;
    return p;
}

}  // namespace

class StatusLineTest : public QObject {
    Q_OBJECT
private slots:
    void workedExample();
    void values();
};

void StatusLineTest::workedExample() {
    QCOMPARE(statusLine(example()),
             std::string("转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t00:20"));
}

// Each case changes a fresh copy of the example, so its expected text differs just where the
// change shows. An unusable output rate, or one so small that 100 / 1e-310 overflows, must read
// 0.000s for both times without touching the FPS. Elapsed 3725999 ms drops its 999 ms and reads
// 62:05, as minutes do not roll over into hours.
void StatusLineTest::values() {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(RunProgress&);
        const char* expected;
    };
    const Case cases[] = {
        {"preview", [](RunProgress& p) { p.mode = RunMode::Preview; },
         "预览中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t00:20"},
        {"appending conversion", [](RunProgress& p) { p.mode = RunMode::ConvertAppend; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t00:20"},
        {"every count in its place",
         [](RunProgress& p) {
             // Distinct values make swapped fields visible. The range is 15 - 7 = 8, the position
             // (7 + 5) / 25 = 0.480s counts outputs rather than written, and 5 / 3 s rounds to
             // 1.67FPS.
             p.decoded = 1;
             p.inputs = 2;
             p.skipped = 3;
             p.repeated = 4;
             p.outputs = 5;
             p.written = 6;
             p.startOut = 7;
             p.endOut = 15;
             p.elapsedMs = 3000;
         },
         "转换中...\t\t\t 1.67FPS\t\t1/2-3+4/5/6/8\t\t0.480s/0.600s\t\t00:03"},
        // Output-frame positions in seconds at the output rate: with the source
        // rate they would read 6.400s/14.400s.
        {"output rate below the source rate",
         [](RunProgress& p) {
             // The position is (120 + 40) / 10 = 16.000s and the end 360 / 10 = 36.000s.
             p.outputRate = 10;
             p.startOut = 120;
             p.endOut = 360;
             p.outputs = 40;
         },
         "转换中...\t\t\t 2.00FPS\t\t101/100-0+0/40/100/240\t\t16.000s/36.000s\t\t00:20"},
        {"no time yet", [](RunProgress& p) { p.elapsedMs = 0; },
         "转换中...\t\t\t 0.00FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t00:00"},
        {"output rate 0", [](RunProgress& p) { p.outputRate = 0; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"output rate NaN", [](RunProgress& p) { p.outputRate = kNaN; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"output rate inf", [](RunProgress& p) { p.outputRate = kInf; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"output rate negative", [](RunProgress& p) { p.outputRate = -25; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"output rate so small the seconds overflow", [](RunProgress& p) { p.outputRate = 1e-310; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"minutes past an hour", [](RunProgress& p) { p.elapsedMs = 3725999; },
         "转换中...\t\t\t 0.03FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t62:05"},
        // A range edited below the position: the count of frames wraps as 32 bits.
        {"end below start",
         [](RunProgress& p) {
             // 5 - 10 wraps to 4294967291, while the times stay plain: 110 / 25 = 4.400s and 5 /
             // 25 = 0.200s.
             p.startOut = 10;
             p.endOut = 5;
         },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/4294967291\t\t4.400s/0.200s\t\t00:20"},
    };
    for (const auto& c : cases) {
        RunProgress p = example();
        c.change(p);
        // The first mismatch ends the test, and the case name tells which one it was.
        QVERIFY2(statusLine(p) == c.expected, c.name);
    }
}

QTEST_GUILESS_MAIN(StatusLineTest)
#include "status_line_test.moc"
