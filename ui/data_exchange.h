#pragma once
// The text conversions of the main window's data exchange, and the file-chooser
// filter texts in Qt's form. Pure functions, so they are tested on their own.
#include <cstdint>
#include <optional>
#include <string>

#include <QString>

// Decimal digits between optional blanks (space or tab), within 32 bits.
std::optional<uint32_t> parseUnsigned(const std::string& text);

// A number as the C library reads one, between optional blanks. Empty text,
// anything after the number, and a 0 from text that does not begin with "0"
// (after the blanks) do not read.
std::optional<double> parseDouble(const std::string& text);

// "%.*g" with precision 15, independent of the process locale: 30.0 gives "30".
std::string formatDouble(double value);

// Turns a filter text in the "caption|patterns|...||" form into Qt's
// "caption (patterns);;..." form. A caption that already ends in its patterns in
// parentheses keeps its text, with the ';' between the patterns made blanks.
QString qtFileFilter(const QString& pairs);

// The source chooser's filters in Qt's form: every type the window opens
// first, then the window's own list, captions in the window's language.
QString sourceFileFilter();
