/*
 * Converts field text to numbers and back, and rewrites file filter texts for Qt. Both parsers
 * skip blanks, read one number, skip blanks again and then require the end of the text, so "12 "
 * reads and "12x" does not. They report refusal as an empty optional. The filter functions work on
 * caption and pattern pairs separated by '|'.
 */
#include "ui/data_exchange.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cstdlib>

#include <QStringList>

#include "core/settings_text.h"
#include "ui/ui_texts.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

size_t skipBlanks(const std::string& text, size_t i) {
    while (i < text.size() && isBlank(text[i])) ++i;
    return i;
}

}  // namespace

std::optional<uint32_t> parseUnsigned(const std::string& text) {
    size_t i = skipBlanks(text, 0);
    const size_t digitsStart = i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checked after each digit, so value is at most 4294967295 before it is multiplied by 10
        // and the 64-bit sum cannot wrap, however many digits follow.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    // No digit was read: empty text, blanks alone, or a sign as in "-5".
    if (i == digitsStart) return std::nullopt;
    if (skipBlanks(text, i) != text.size()) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::optional<double> parseDouble(const std::string& text) {
    const size_t start = skipBlanks(text, 0);
    const char* begin = text.c_str() + start;
    char* end = nullptr;
    // Qt sets the process locale from the environment, which may use a decimal
    // comma; the window's numbers always use the point.
    const double value = cNumber(begin, &end);
    // "0.0" passes, while ".0" and "-0" are refused.
    if (value == 0.0 && *begin != '0') return std::nullopt;
    const size_t rest = skipBlanks(text, static_cast<size_t>(end - text.c_str()));
    if (rest != text.size()) return std::nullopt;
    return value;
}

std::string formatDouble(double value) { return shortestText(value); }

QString qtFileFilter(const QString& pairs) {
    QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Takes two parts at a time. "A|*.x;*.y||" splits into "A", "*.x;*.y" and two empty parts,
    // whose empty caption ends the loop; a caption without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString caption = parts[i];
        if (caption.isEmpty()) break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QString list = patterns.join(QLatin1Char(' '));
        const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
        // "Clips (*.x;*.y)" is cut before its last '(' and becomes "Clips (*.x *.y)".
        if (open >= 0 && caption.endsWith(QLatin1Char(')'))) {
            filters << caption.left(open) + QLatin1Char('(') + list + QLatin1Char(')');
        } else {
            filters << caption + QStringLiteral(" (") + list + QLatin1Char(')');
        }
    }
    return filters.join(QStringLiteral(";;"));
}

QString sourceFileFilter() {
    return qtFileFilter(uiText(kAllSupportedCaption) + QLatin1Char('|') +
                        QLatin1String(kAllSupportedPatterns) + QLatin1Char('|') +
                        uiText(kSourceFilter));
}
