#pragma once
// Which language the window speaks. Its texts are Chinese at the source; the
// English translation is installed unless the user's UI language is Chinese,
// or when glyphex --lang en asks for it.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

enum class UiLanguage { Auto, Chinese, English };

// "en" and "zh" as --lang takes them; nothing for any other word.
std::optional<UiLanguage> uiLanguageNamed(const QString& name);

// The first of the user's UI languages that the window has decides, so
// "de:zh" speaks Chinese; none of them (C, POSIX, any other) speaks English.
bool prefersEnglish(const QStringList& uiLanguages);

// Installs the English translator on the application, or removes it, for
// choice (Auto asks locale). Returns whether the window now speaks English;
// false too when the translation could not be loaded.
bool applyUiLanguage(UiLanguage choice, const QLocale& locale = QLocale());

// Whether the window speaks English now, as applyUiLanguage last left it.
bool uiSpeaksEnglish();
