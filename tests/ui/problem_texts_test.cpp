// The window's words for every Problem the core can return, in both languages.
#include <QApplication>
#include <QTest>

#include "ui/problem_texts.h"
#include "ui/ui_language.h"
#include "ui/ui_texts.h"

namespace {

// Every field a text might quote gets a value, so one Problem serves all the codes.
// theFiguresGoInTheirPlaces expects these same figures inside whole sentences, so a value changed
// here must be changed there too.
Problem filled(ProblemCode code) {
    Problem p(code, "/out/o.bin");
    p.where = "/in/clip.mp4";
    p.sysError = ENOSPC;
    // 3000 over a count of 10 gives the 300 bytes a frame that the StreamDeclaresTooMuch text
    // states.
    p.amount = 3000;
    p.limit = 2000;
    p.at = 7;
    p.count = 10;
    p.width = 640;
    p.height = 480;
    p.otherRole = FileRole::Source;
    return p;
}

}  // namespace

// The language set by applyUiLanguage is shared by the whole program and outlasts a test, so each
// test sets the one it needs before it reads a text.
class ProblemTextsTest : public QObject {
    Q_OBJECT
private slots:
    void everyCodeIsWordedAndTranslated();
    void everyRoleIsWordedAndTranslated();
    void theFiguresGoInTheirPlaces();
};

// Each code has a Chinese text of its own, an English translation, and no
// place (%n) left unfilled in either language.
void ProblemTextsTest::everyCodeIsWordedAndTranslated() {
    // Kept outside the loop over the codes, so that two codes sharing one source text are caught.
    QSet<QString> seen;
    for (const ProblemCode code : kProblemCodes) {
        const char* source = problemSourceText(code);
        QVERIFY2(source != nullptr, qPrintable(QString::number(int(code))));
        QVERIFY2(!seen.contains(QString::fromUtf8(source)), source);
        seen.insert(QString::fromUtf8(source));
        for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
            // applyUiLanguage answers true for English and false for Chinese; the result is
            // compared with that, not merely tested for success.
            QVERIFY(applyUiLanguage(language) == (language == UiLanguage::English));
            const QString text = problemWindowText(filled(code));
            QVERIFY2(!text.contains(QRegularExpression("%\\d")), qPrintable(text));
            if (language == UiLanguage::English) {
                // A text that comes back equal to its Chinese source has no English translation.
                QVERIFY2(uiText(source) != QString::fromUtf8(source), source);
            }
        }
    }
}

void ProblemTextsTest::everyRoleIsWordedAndTranslated() {
    QVERIFY(applyUiLanguage(UiLanguage::English));
    for (const FileRole role : kFileRoles) {
        const char* source = roleSourceText(role);
        QVERIFY2(source != nullptr, qPrintable(QString::number(int(role))));
        QVERIFY2(roleWindowText(role) != QString::fromUtf8(source), source);
    }
}

void ProblemTextsTest::theFiguresGoInTheirPlaces() {
    QVERIFY(applyUiLanguage(UiLanguage::English));
    QCOMPARE(problemWindowText(filled(ProblemCode::StreamOverLimit)),
             QStringLiteral("/out/o.bin: the stream would take 3000 bytes, more than the 2000 allowed"));
    QCOMPARE(problemWindowText(filled(ProblemCode::ClashIsRead)),
             QStringLiteral("cannot write the output /out/o.bin: it is the source /in/clip.mp4, "
                            "which the run reads"));
    QCOMPARE(problemWindowText(filled(ProblemCode::StreamDeclaresTooMuch)),
             QStringLiteral("declares 10 frames of 300 bytes, 3000 bytes, more than the 2000 allowed"));
    // 640 x 480 is 307200 pixels, shown as 0.3 megapixels, while the limit of 2000 is so small
    // that it shows as 0.
    QCOMPARE(problemWindowText(filled(ProblemCode::PictureTooLarge)),
             QStringLiteral("/out/o.bin is 640 x 480 pixels (0.3 megapixels), over the limit of 0 "
                            "megapixels"));
    QVERIFY(applyUiLanguage(UiLanguage::Chinese) == false);
    QCOMPARE(problemWindowText(filled(ProblemCode::StreamTruncated)),
             QStringLiteral("在第 7 帧（共 10 帧）处截断"));
}

QTEST_MAIN(ProblemTextsTest)
#include "problem_texts_test.moc"
