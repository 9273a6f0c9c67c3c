#include "ui/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

std::optional<UiLanguage> uiLanguageNamed(const QString& name) {
    if (name == QLatin1String("en")) return UiLanguage::English;
    if (name == QLatin1String("zh")) return UiLanguage::Chinese;
    return std::nullopt;
}

bool prefersEnglish(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        // QLocale reads "C" and "POSIX" as the C locale, which is neither.
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::English) return true;
        if (language == QLocale::Chinese) return false;
    }
    // The window has two languages; one who reads neither is likelier to read English.
    return true;
}

namespace {
bool speaksEnglish = false;
}

bool uiSpeaksEnglish() { return speaksEnglish; }

bool applyUiLanguage(UiLanguage choice, const QLocale& locale) {
    // One translator for the program's life; the texts look it up as they are made.
    static QTranslator english;
    // Qt's own dialogs and buttons (the file choosers) speak English unless told.
    static QTranslator qtChinese;
    const bool wanted = choice == UiLanguage::English ||
                        (choice == UiLanguage::Auto && prefersEnglish(locale.uiLanguages()));
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::removeTranslator(&qtChinese);
    speaksEnglish = false;
    if (!wanted) {
        // Traditional characters for a Taiwanese or Hong Kong locale, else simplified.
        const QLocale chinese = locale.language() == QLocale::Chinese
                                    ? locale
                                    : QLocale(QLocale::Chinese, QLocale::China);
        if (qtChinese.isEmpty())
            (void)qtChinese.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (!qtChinese.isEmpty()) QCoreApplication::installTranslator(&qtChinese);
        return false;
    }
    if (english.isEmpty() && !english.load(QStringLiteral(":/glyphex/translations/glyphex_en.qm")))
        return false;
    speaksEnglish = QCoreApplication::installTranslator(&english);
    return speaksEnglish;
}
