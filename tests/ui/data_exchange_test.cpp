// The text conversions of the data exchange, on their own.
#include <QFileDialog>
#include <QTest>
#include <clocale>
#include <limits>

#include "ui/data_exchange.h"
#include "ui/ui_texts.h"

// Feeds tables of texts and values to parseUnsigned, parseDouble, formatDouble and the file filter
// conversions, and compares each result with the exact one expected. The functions are called
// directly, without the main window; only the last test makes a QFileDialog, to see how Qt splits
// the filter string. One test changes the process-wide numeric locale and puts it back at its end.
class DataExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void unsignedTexts();
    void doubleTexts();
    void doublesAreWrittenWithFifteenDigits();
    void aDecimalCommaLocaleChangesNothing();
    void fileFilters();
    void theSourceChooserListsEverySupportedTypeFirst();
};

void DataExchangeTest::unsignedTexts() {
    struct Case {
        const char* text;
        bool reads;
        uint32_t value;
    };
    // 4294967295 is the largest uint32_t; one more must be refused, not wrapped round to 0, and
    // the twenty nines overflow even 64 bits. Blanks around the digits are skipped, but a blank
    // between them, a sign or a decimal point refuses the whole text.
    const Case cases[] = {
        {"0", true, 0},
        {"380", true, 380},
        {"  12\t", true, 12},
        {"007", true, 7},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"1.0", false, 0},
    };
    for (const Case& c : cases) {
        const auto v = parseUnsigned(c.text);
        QVERIFY2(v.has_value() == c.reads, c.text);
        // A refused text holds no value, so the result is dereferenced only for rows that read.
        if (c.reads) QCOMPARE(*v, c.value);
    }
}

void DataExchangeTest::doubleTexts() {
    struct Case {
        const char* text;
        bool reads;
        double value;
    };
    // Zero reads only when the text, past its blanks, begins with "0": "0.0" does, "-0" does not.
    // Anything left over after the number refuses it, so "25 fps" is not 25.
    const Case cases[] = {
        {"30", true, 30},
        {" 25 ", true, 25},
        {"\t29.97\t", true, 29.97},
        {"0", true, 0},
        {"0.0", true, 0},
        {" 0 ", true, 0},
        {"1e2", true, 100},
        {"-3.5", true, -3.5},
        {"+2", true, 2},
        {"", false, 0},
        {"  ", false, 0},
        {"25fps", false, 0},
        {"25 fps", false, 0},
        {"abc", false, 0},
        {".0", false, 0},  // a zero that does not begin
                           // with "0"
        {"-0", false, 0},
        {"0x", false, 0},
    };
    for (const Case& c : cases) {
        const auto v = parseDouble(c.text);
        QVERIFY2(v.has_value() == c.reads, c.text);
        if (c.reads) QCOMPARE(*v, c.value);
    }
}

void DataExchangeTest::doublesAreWrittenWithFifteenDigits() {
    struct Case {
        double value;
        const char* text;
    };
    // Fifteen significant digits, not decimals: 30000/1001 is 29.97002997002997..., which rounds
    // to 29.9700299700300 and loses its zeros. The exponent form starts below 0.0001.
    const Case cases[] = {
        {30.0, "30"},
        {0.0, "0"},
        {29.97, "29.97"},
        {1.0 / 3, "0.333333333333333"},
        {30000.0 / 1001, "29.97002997003"},  // trailing zeros dropped, as %g does
        {123456789012345678.0, "1.23456789012346e+17"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-2.5, "-2.5"},
    };
    for (const Case& c : cases) QCOMPARE(formatDouble(c.value), std::string(c.text));
}

void DataExchangeTest::aDecimalCommaLocaleChangesNothing() {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the string that old points to.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) QSKIP("no German locale on this machine");
    QCOMPARE(formatDouble(29.97), std::string("29.97"));
    QCOMPARE(parseDouble("29.97").value_or(0), 29.97);
    QVERIFY(!parseDouble("29,97").has_value());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

void DataExchangeTest::fileFilters() {
    QCOMPARE(qtFileFilter(QString::fromUtf8(kSourceFilter)),
             QStringLiteral("视频文件(*.avi);;"
                            "VFW支援的视频文件(*.avi *.mkv *.rmvb *.mpg *.flv *.wmv);;"
                            "图像文件(*.jpg *.bmp *.gif);;所有文件(*.*)"));
    QCOMPARE(qtFileFilter(QString::fromUtf8(kOutputFilter)),
             QStringLiteral("二进制文件(*.bin);;C文件(*.c)"));
    // Semicolons between patterns become blanks, and the empty pair at the end adds no filter.
    QCOMPARE(qtFileFilter(QStringLiteral("Text|*.txt;*.md||")),
             QStringLiteral("Text (*.txt *.md)"));
}

void DataExchangeTest::theSourceChooserListsEverySupportedTypeFirst() {
    const QString all = QStringLiteral(
        "所有支持的视频和图片 (*.mp4 *.mov *.mkv *.webm *.avi *.mpg *.flv *.wmv *.gif *.png *.jpg "
        "*.bmp *.tif *.webp)");
    // The window's own filters follow, as they were.
    QCOMPARE(sourceFileFilter(),
             all + QStringLiteral(";;") + qtFileFilter(QString::fromUtf8(kSourceFilter)));
    // As the chooser splits it: the first filter is the one it selects.
    QFileDialog chooser;
    chooser.setNameFilter(sourceFileFilter());
    // The combined filter and the four of kSourceFilter.
    QCOMPARE(chooser.nameFilters().size(), 5);
    QCOMPARE(chooser.nameFilters().front(), all);
    QCOMPARE(chooser.selectedNameFilter(), all);
}

QTEST_MAIN(DataExchangeTest)
#include "data_exchange_test.moc"
