/*
 * Builds the single table that ties each setting's key to fields of WindowSettings and to its
 * range, choices, help and command-line flag. A row's field is a pair of functions: one writes the
 * record's value as text, the other parses a text, checks it against the row and stores it, or
 * returns a refusal sentence and leaves the record as it was. The split functions work a step
 * earlier, turning a flag's argument into key and text pairs that name rows of the same table. The
 * table is built on first use and then stays constant, so the lookups at the end can hand out
 * pointers and references into it, and its order is the order in which they yield rows.
 */
#include "core/settings_schema.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "core/command_texts.h"
#include "core/settings_rules.h"
#include "core/settings_text.h"
#include "encode/c_array_writer.h"
#include "encode/modulo_rule.h"
#include "encode/output_writer.h"
#include "encode/player_boards.h"
#include "imaging/binarise.h"
#include "types/ascii_case.h"
#include "types/output_fit.h"

namespace {

using Refusal = SettingRefusal;
using K = SettingKind;

// A whole decimal number and nothing else; a partly numeric value is damage.
bool readNumber(const std::string& text, double& value) {
    // The end test below cannot tell an empty text from one read to its end, since both can leave
    // end on the terminator, so empty is refused first.
    if (text.empty()) return false;
    char* end = nullptr;
    // value may already be overwritten when the function returns false, so callers use it only
    // after a true result.
    value = cNumber(text.c_str(), &end);
    // A text such as "12px" stops at the p and is refused. Infinity and NaN are refused too, so
    // the range checks and the casts to integer fields that follow work on finite numbers.
    return end && *end == '\0' && std::isfinite(value);
}

// Checks the form first, then the range, then wholeness, and the first failure decides the
// sentence the user gets. The caller prefixes nothing here: each sentence starts with its verb.
Refusal numberIn(const std::string& text, const SettingRow& row, double& value) {
    if (!readNumber(text, value)) return "expects a number, got \"" + text + "\"";
    // A row without a range takes any finite number, negative ones included; the gray level relies
    // on this.
    if (!row.range) return std::nullopt;
    if (!withinRange(*row.range, value))
        return "must lie within " + rangeText(*row.range) + ", got " + text;
    // Only a step of exactly 1 asks for whole numbers; other steps are not enforced here. For
    // width (1..1920, step 1) "128.5" passes the range and is refused by this test, which keeps
    // readInto's cast from silently dropping the fraction. For threshold, with a step of 0.01,
    // 127.555 is taken as it is.
    if (row.range->step == 1 && value != std::trunc(value))
        return "takes whole numbers, got " + text;
    return std::nullopt;
}

// Finds the choice whose name matches in any case and gives its value. value is written only on a
// match, and with duplicate names the first one would win.
Refusal choiceIn(const std::string& text, const SettingRow& row, int& value) {
    for (const SettingChoice& choice : row.choices) {
        if (equalsAnyCase(text, choice.name)) {
            value = choice.value;
            return std::nullopt;
        }
    }
    // The refusal lists the accepted names, so a new choice in the row shows up in the message
    // without a change here.
    return "expects " + valuesText(row) + ", got \"" + text + "\"";
}

// The choice of a value; the first for a value none has.
std::string choiceOf(const SettingRow& row, int value) {
    // The fallback to the first choice keeps the written text readable: a bar-color level of 100
    // matches neither 0 nor 255 and comes out as "black", which choiceIn accepts, where a bare
    // "100" would be refused on reading.
    for (const SettingChoice& choice : row.choices)
        if (choice.value == value) return choice.name;
    return row.choices.empty() ? std::string() : row.choices.front().name;
}

// ---- Fields bound by member pointers ----

template <auto First, auto... Rest>
auto& fieldRef(auto& record) {
    // Follows one member pointer per step: for &S::params, &P::outWidth the first call moves on to
    // record.params and the second returns its outWidth by reference. The deduced record type
    // keeps const, so the same template serves the getter on a const record and the setter on a
    // mutable one.
    if constexpr (sizeof...(Rest) == 0)
        return record.*First;
    else
        return fieldRef<Rest...>(record.*First);
}

// The branch is chosen at compile time from the field's type, not from row.kind, so a row's kind
// has to agree with the field it is bound to. readInto has the same branches; a change to the text
// form of one type must be made in both, or a written value no longer reads back.
template <class T>
std::string textOf(const T& value, const SettingRow& row) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "1" : "0";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return choiceOf(row, static_cast<int>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return shortestText(value);
    } else {
        // An integer field may stand for names: with bar-color's choices a stored 255 is written
        // "white". Without choices the digits are written.
        if (!row.choices.empty()) return choiceOf(row, static_cast<int>(value));
        return std::to_string(value);
    }
}

// The inverse of textOf. The field is assigned after the last check in each branch, so a refused
// text leaves the old value in place.
template <class T>
Refusal readInto(T& field, const SettingRow& row, const std::string& text) {
    if constexpr (std::is_same_v<T, bool>) {
        // Exactly one digit is accepted; "true", "yes" or a value with a blank around it is
        // refused.
        if (text != "0" && text != "1") return "expects 0 or 1, got \"" + text + "\"";
        field = text == "1";
    } else if constexpr (std::is_same_v<T, std::string>) {
        // A row without a check takes any text, the empty one included. With one, its sentence is
        // passed on and the field keeps its old text.
        if (row.check)
            if (Refusal refusal = row.check(text)) return refusal;
        field = text;
    } else if constexpr (std::is_enum_v<T>) {
        int value = 0;
        if (Refusal refusal = choiceIn(text, row, value)) return refusal;
        // value comes from the row's own choices, so the cast can only give a value the table
        // lists. A choice added with the wrong number would be stored unnoticed.
        field = static_cast<T>(value);
    } else {
        // An integer field with choices is read by name, and returns here so that the name is not
        // tried as a number.
        if (!row.choices.empty()) {
            int value = 0;
            if (Refusal refusal = choiceIn(text, row, value)) return refusal;
            field = static_cast<T>(value);
            return std::nullopt;
        }
        double value = 0;
        if (Refusal refusal = numberIn(text, row, value)) return refusal;
        // Converting a double that does not fit an integer type is undefined, and the row's range
        // is the guard: an integer field needs a range that lies within its type. max-bytes
        // reaches 4294967296, one more than 32 bits hold, so its field has to be wider than that.
        field = static_cast<T>(value);
    }
    return std::nullopt;
}

// The row's field: the member (or the member of a member) the pointers name.
template <auto... Path>
SettingField boundTo() {
    // Neither lambda captures anything: the path to the field is in the template arguments, and
    // the row is passed in at every call for its choices, range and check. A setting that is one
    // plain field needs no code beyond boundTo with its pointers.
    return {[](const WindowSettings& s, const SettingRow& row) {
                return textOf(fieldRef<Path...>(s), row);
            },
            [](WindowSettings& s, const SettingRow& row, const std::string& text) {
                return readInto(fieldRef<Path...>(s), row, text);
            }};
}

using S = WindowSettings;
using P = OutputParams;

// ---- Rows whose text is more than one field, or means more than its field ----

// The range's ends: stored only when the user set them, 0 being the source's
// first frame and its end, so a file made on one clip takes the whole of the next.
SettingField startField() {
    return {[](const S& s, const SettingRow&) {
                // The flag decides, not the text: with a first frame of 1 at 30 fps the field
                // shows "0.033", yet an unset start is written as "0".
                return s.startSet ? s.startTimeText : std::string("0");
            },
            [](S& s, const SettingRow& row, const std::string& text) -> Refusal {
                double n = 0;
                if (Refusal refusal = numberIn(text, row, n)) return refusal;
                // numberIn has refused negative times already, as kSeconds begins at 0, so what is
                // left is 0 for "not set" or a time of the user's.
                s.startSet = n > 0;
                // Sets only the flag and the text; startFrame follows when settleTimeRange parses
                // the text. An unset start shows the first frame's time, taken from firstFrame and
                // probedRate, so the source has to be probed before this runs.
                s.startTimeText =
                    s.startSet ? fixedText(n, 3) : secondsText(s.firstFrame, s.probedRate);
                return std::nullopt;
            }};
}

SettingField endField() {
    return {[](const S& s, const SettingRow&) {
                // As for the start, an end that is not the user's is written as "0" whatever time
                // the field shows.
                return s.endSet ? s.endTimeText : std::string("0");
            },
            [](S& s, const SettingRow& row, const std::string& text) -> Refusal {
                double n = 0;
                if (Refusal refusal = numberIn(text, row, n)) return refusal;
                s.endSet = n > 0;
                // An unset end shows the time of the frame count: 90 frames at 30 fps give
                // "3.000". A negative count is lifted to 0 before the cast, since it would
                // otherwise wrap to a huge frame number. endFrame itself is left to
                // settleTimeRange.
                s.endTimeText = s.endSet ? fixedText(n, 3)
                                         : secondsText(static_cast<uint32_t>(std::max(0, s.frameCount)),
                                                       s.probedRate);
                return std::nullopt;
            }};
}

// Stored only when the user set one, so a file made on one clip does not slow
// down the next: 0 is "as probed".
SettingField sourceRateField() {
    return {[](const S& s, const SettingRow&) {
                // The comparison is exact, so any rate other than the very value probed counts as
                // the user's: with 25 probed, 25 is written "0" and 30 is written "30".
                return shortestText(s.sourceRate == s.probedRate ? 0 : s.sourceRate);
            },
            [](S& s, const SettingRow& row, const std::string& text) -> Refusal {
                double n = 0;
                if (!readNumber(text, n)) return "expects a number, got \"" + text + "\"";
                // 0 lies outside kRates (0.01..600) but is what the getter writes for "as probed",
                // so it skips the range check; without this the program would refuse its own
                // files. 0.005 is still refused.
                if (n != 0)
                    if (Refusal refusal = numberIn(text, row, n)) return refusal;
                // A 0 is stored as it stands. The probed rate has to take its place before
                // runRefusal looks at the record, as that turns down a source rate of 0.
                s.sourceRate = n;
                return std::nullopt;
            }};
}

SettingField cropField() {
    return {[](const S& s, const SettingRow&) {
                // The rectangle is written even while the crop is off; whether it applies is the
                // separate key crop-enabled, so a switched-off rectangle survives saving and
                // loading.
                return std::to_string(s.cropX) + "," + std::to_string(s.cropY) + "," +
                       std::to_string(s.cropWidth) + "," + std::to_string(s.cropHeight);
            },
            [](S& s, const SettingRow&, const std::string& v) -> Refusal {
                // The four numbers are gathered here first, so a fault in the last one does not
                // leave the record with half of a new rectangle.
                uint32_t c[4] = {};
                size_t at = 0;
                for (int i = 0; i < 4; ++i) {
                    const size_t comma = v.find(',', at);
                    // The first three parts must end at a comma and the fourth must not: "1,2,3"
                    // fails at i == 2, where no comma is left, and "1,2,3,4,5" at i == 3, where
                    // one still follows.
                    if ((comma == std::string::npos) != (i == 3))
                        return "expects X,Y,W,H, got \"" + v + "\"";
                    std::string part =
                        v.substr(at, comma == std::string::npos ? v.npos : comma - at);
                    // Blanks around a part are allowed, as in "0, 0, 128, 64". A part of nothing
                    // but blanks becomes empty, which readNumber refuses.
                    while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
                        part.erase(0, 1);
                    while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
                        part.pop_back();
                    double n = 0;
                    // 4294967295 is the largest value of a uint32_t, so the bounds make the cast
                    // below defined. Whether the rectangle fits the frame is not asked here:
                    // clampRangeEdits holds it to the source and lifts a width or height of 0 to
                    // 1.
                    if (!readNumber(part, n) || n < 0 || n > 4294967295.0 || n != std::trunc(n))
                        return "expects four whole numbers X,Y,W,H, got \"" + v + "\"";
                    c[i] = static_cast<uint32_t>(n);
                    // After the fourth part comma is npos and at wraps to 0; that does no harm, as
                    // the loop ends there.
                    at = comma + 1;
                }
                s.cropX = c[0];
                s.cropY = c[1];
                s.cropWidth = c[2];
                s.cropHeight = c[3];
                return std::nullopt;
            }};
}

SettingField ruleField() {
    return {[](const S& s, const SettingRow&) {
                const P& p = s.params;
                // The braces fill the rule by position: scan mode, scan direction, bit order,
                // pixel order. Swapping two of them would write a code for a different byte
                // layout.
                return ruleCode({p.scanMode, p.scanDirection, p.bitOrder, p.pixelOrder});
            },
            [](S& s, const SettingRow&, const std::string& v) -> Refusal {
                // The code is parsed into a rule of its own, so a bad one leaves all four fields
                // alone. Only these four members are then copied, and the other output parameters
                // keep their values.
                ModuloRule rule;
                if (!parseRuleCodeAnyCase(v, rule))
                    return "expects a code such as MHBH-LURD-L-N, got \"" + v + "\"";
                s.params.scanMode = rule.scanMode;
                s.params.scanDirection = rule.scanDirection;
                s.params.bitOrder = rule.bitOrder;
                s.params.pixelOrder = rule.pixelOrder;
                return std::nullopt;
            }};
}

// Its range is its algorithm's: held to it once both are read.
SettingField grayField() {
    return {[](const S& s, const SettingRow&) { return shortestText(s.params.grayLevel); },
            [](S& s, const SettingRow& row, const std::string& v) -> Refusal {
                // The row has no range, so this asks only for a finite number. The limits depend
                // on the algorithm, whose line may come later in a file, and checking here would
                // make the result depend on the order of the lines.
                double n = 0;
                if (Refusal refusal = numberIn(v, row, n)) return refusal;
                s.params.grayLevel = n;
                return std::nullopt;
            }};
}

// Any case as given; empty: the output's extension decides. A type no writer
// knows is written as raw data, as an empty one is.
SettingField formatField() {
    return {[](const S& s, const SettingRow& row) {
                // A type the row does not list is written as an empty value, so the saved file
                // holds no format that the reader below would refuse.
                const std::string type = lowerAscii(s.outputType);
                for (const SettingChoice& choice : row.choices)
                    if (type == choice.name) return type;
                return std::string();
            },
            [](S& s, const SettingRow& row, const std::string& v) -> Refusal {
                // index is thrown away: choiceIn serves only to check the name, and the record
                // keeps the name itself in lower case, so "H" is stored as "h". An empty value
                // skips the check, as it matches no choice.
                int index = 0;
                if (!v.empty())
                    if (Refusal refusal = choiceIn(lowerAscii(v), row, index)) return refusal;
                s.outputType = lowerAscii(v);
                return std::nullopt;
            }};
}

// An empty name passes, meaning that none was chosen. For any other name the reason from
// cNameProblem is added to the sentence.
Refusal cNameCheck(const std::string& name) {
    if (const std::string problem = cNameProblem(name); !name.empty() && !problem.empty())
        return "must be a C identifier, got \"" + name + "\": " + problem;
    return std::nullopt;
}

// ---- Command-line forms ----

Refusal splitSize(const std::string& given, SettingTexts& texts) {
    // The split is at the first x of either case. In "1x2x3" the second x falls into the height
    // part, which the digits test then refuses.
    const size_t x = given.find_first_of("xX");
    // Only plain digits get through: no sign, blank, fraction or exponent. The limit of nine
    // digits bounds the value below 1000000000, so std::stod further down can neither fail to
    // parse it nor run out of range.
    const auto digits = [](const std::string& part) {
        return !part.empty() && part.size() <= 9 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (x == std::string::npos || !digits(given.substr(0, x)) || !digits(given.substr(x + 1)))
        return "expects WxH, such as 128x64";
    // texts is filled before the range check and stays filled when that refuses, so a caller uses
    // it only when no refusal comes back.
    texts = {{"width", given.substr(0, x)}, {"height", given.substr(x + 1)}};
    // The size is checked as a pair to give one message for the flag: "2000x64" is refused with
    // "must lie within 1..1920 x 1..1080, got 2000x64". Both rows must keep a range, as it is
    // dereferenced without a test.
    const SettingRange& w = *settingRow("width").range;
    const SettingRange& h = *settingRow("height").range;
    if (!withinRange(w, std::stod(texts[0].second)) || !withinRange(h, std::stod(texts[1].second)))
        return "must lie within " + rangeText(w) + " x " + rangeText(h) + ", got " + given;
    return std::nullopt;
}

Refusal splitCrop(const std::string& given, SettingTexts& texts) {
    // Giving a rectangle also switches the crop on, as crop-enabled has no flag of its own. The
    // text is passed on unread; the crop row's reader checks it.
    texts = {{"crop", given}, {"crop-enabled", "1"}};
    return std::nullopt;
}

// Both ends of the range share this parser. The rows read plain seconds only, so the clock form is
// resolved here: "00:01:02.5" becomes "62.5" under the given key. On a refusal texts is left
// alone.
Refusal splitTime(const char* key, const std::string& given, SettingTexts& texts) {
    const std::optional<double> seconds = parseTimeText(given);
    if (!seconds)
        return "expects seconds or [HH:]MM:SS[.mmm], such as 1.5 or 00:01:02.5, got " + given;
    texts = {{key, shortestText(*seconds)}};
    return std::nullopt;
}

// The row's split takes just the argument and the texts, so each end has a small function that
// supplies its key.
Refusal splitStart(const std::string& given, SettingTexts& texts) {
    return splitTime("start", given, texts);
}
Refusal splitEnd(const std::string& given, SettingTexts& texts) {
    return splitTime("end", given, texts);
}

// "source" keeps the source's frames and their times; a number is a rate.
Refusal splitRate(const std::string& given, SettingTexts& texts) {
    // The match is exact: "Source" goes on as a rate and is refused by the rate row as no number.
    // The rate key is not mentioned in this case, so the rate already in the record stays.
    if (given == "source") {
        texts = {{"rate-source", "1"}};
        return std::nullopt;
    }
    // A numeric rate also clears rate-source; otherwise a "source" set earlier would stay in force
    // beside the new number. The number itself is checked by the rate row, against 0.01..600.
    texts = {{"rate", given}, {"rate-source", "0"}};
    return std::nullopt;
}

Refusal splitBytes(const std::string& given, SettingTexts& texts) {
    // "0" means no limit and is settled here without asking parseByteCount. A count with a suffix
    // is passed on as plain bytes, because the max-bytes row reads nothing but a number.
    const std::optional<uint64_t> bytes = given == "0" ? std::optional<uint64_t>(0) : parseByteCount(given);
    if (!bytes) return "expects bytes up to 4G, such as 30000, 32K or 1M, got " + given;
    texts = {{"max-bytes", std::to_string(*bytes)}};
    return std::nullopt;
}

// An I2C address as people write it: 60 or 0x3C.
Refusal splitAddress(const std::string& given, SettingTexts& texts) {
    char* end = nullptr;
    // Base 0 lets the prefix choose: "60", "0x3C" and the octal "074" all give 60. The text passed
    // on is always decimal, the form the player-address row writes and reads.
    const unsigned long v = std::strtoul(given.c_str(), &end, 0);
    // strtoul accepts a minus sign and wraps, so "-1" becomes the largest value and fails the
    // upper bound. The bounds repeat the player-address row's range; change both together.
    if (given.empty() || *end != '\0' || v < 0x08 || v > 0x77)
        return "expects a 7-bit I2C address 0x08..0x77, got " + given;
    texts = {{"player-address", std::to_string(v)}};
    return std::nullopt;
}

std::vector<SettingChoice> boardChoices() {
    std::vector<SettingChoice> choices;
    for (const PlayerBoardInfo& b : playerBoards()) {
        // "Uno", "Pro Micro": the board as a refusal calls it, less its article.
        const char* title = boardTitleOf(b);
        // The choice's value is the board's enum number, not its place in the list, so the boards
        // may be reordered freely. The one title serves both languages.
        choices.push_back({b.name, static_cast<int>(b.board), {title, title}});
    }
    return choices;
}

std::vector<SettingChoice> algorithmChoices() {
    std::vector<SettingChoice> choices;
    for (int i = 0; i < algorithmCount(); ++i) {
        const Algorithm& a = algorithmOf(static_cast<BinariseAlgorithm>(i));
        // The loop index is also the enum value that the algorithm field is cast from and to, so
        // the order of the algorithm table and that of BinariseAlgorithm have to stay the same.
        choices.push_back({a.name, i, {a.label, a.label}});
    }
    return choices;
}

std::vector<SettingChoice> formatChoices() {
    // The writers' table, and "h": C text in a header.
    static const std::vector<std::string> names = [] {
        // The list is completed, "h" included, before any c_str() is taken, as a growing vector
        // would move its strings. Being static, it outlives the choices, so those pointers stay
        // valid while the table is in use.
        std::vector<std::string> n = outputTypeNames();
        n.emplace_back("h");
        return n;
    }();
    std::vector<SettingChoice> choices;
    // The number given to a format is just its position. formatField ignores it and works by name,
    // so the writers' order does not matter.
    for (size_t i = 0; i < names.size(); ++i)
        choices.push_back({names[i].c_str(), static_cast<int>(i), {}});
    return choices;
}

// Shared by the rows of both window panes. It is filled during static initialisation, so the
// schema must not be asked for from another file's static initialiser, where this list could still
// be empty.
const std::vector<SettingChoice> kPaneFits = {
    {"auto", static_cast<int>(FitMode::AutoFit), {}},
    {"fill", static_cast<int>(FitMode::Fill), {}},
    {"centre", static_cast<int>(FitMode::Centre), {}},
};

// Below 0.01 fps a short clip would turn into billions of repeated frames.
constexpr SettingRange kRates{0.01, 600, 0};
// The upper end is the largest 32-bit number. The step of 0.001 matches the three decimals of a
// time field and, not being 1, lets fractions through numberIn.
constexpr SettingRange kSeconds{0, 4294967295.0, 0.001};

// Some keys are also spelled out elsewhere: the split functions name the rows they fill, and the
// clamps in settings_rules.cpp look up source-rate, rate, width and height. Renaming one of those
// four makes settingRow abort, and taking away its range breaks clampToRow, so such a change has
// to be made in both places.
std::vector<SettingRow> makeSchema() {
    // Designated initialisers must follow the order in which SettingRow declares its members; what
    // a row leaves out keeps its default. Rows with a null option are reached through another
    // flag: --size fills height, --crop fills crop-enabled and --rate fills rate-source. Where the
    // window and the command line start from different values the row gives both, as width does
    // with 380 and 128.
    return {
        {.key = "source",
         .kind = K::Path,
         .field = boundTo<&S::sourcePath>(),
         .help = {"输入的视频或图片", "source video or picture"},
         .cli = {.option = "SOURCE"}},
        {.key = "output",
         .kind = K::Path,
         .field = boundTo<&S::outputPath>(),
         .help = {"输出文件", "output file; - for stdout"},
         .cli = {.option = "-o,--output", .typeName = "OUTPUT"}},
        {.key = "format",
         .kind = K::Enum,
         .field = formatField(),
         .help = {"输出类型",
                  "output type (default: from the output's extension; h is C text in a header)"},
         .choices = formatChoices(),
         .cli = {.option = "--format", .typeName = "TYPE", .defaultText = ""}},
        {.key = "append",
         .kind = K::Flag,
         .field = boundTo<&S::append>(),
         .help = {"添加到输出",
                  "append to OUTPUT; it must be a C array or whole raw frames of this size and "
                  "rule"},
         .cli = {.option = "--append"}},
        {.key = "start",
         .kind = K::Number,
         .field = startField(),
         .help = {"时间范围的开始, 以秒计 (0: 输入的开始)",
                  "start of the time range: seconds or [HH:]MM:SS[.mmm] (0: the source's start)"},
         .range = kSeconds,
         .cli = {.option = "--start", .typeName = "TIME", .split = splitStart}},
        {.key = "end",
         .kind = K::Number,
         .field = endField(),
         .help = {"时间范围的结束, 以秒计 (0: 输入的结束)",
                  "end of the time range: seconds or [HH:]MM:SS[.mmm] (0: the source's end)"},
         .range = kSeconds,
         .cli = {.option = "--end", .typeName = "TIME", .split = splitEnd}},
        {.key = "source-rate",
         .kind = K::Number,
         .field = sourceRateField(),
         .help = {"输入每秒的帧数 (0: 探测所得)", "source frame rate (0: as probed)"},
         .range = kRates,
         .cli = {.option = "--source-rate", .typeName = "FPS", .defaultText = "the probed rate"}},
        {.key = "crop-enabled",
         .kind = K::Flag,
         .field = boundTo<&S::cropEnabled>(),
         .help = {"裁剪生效", "the crop applies"},
         .cli = {.option = nullptr}},
        {.key = "crop",
         .kind = K::Text,
         .field = cropField(),
         .help = {"输入像素中的裁剪矩形 X,Y,W,H", "crop rectangle in source pixels, X,Y,W,H"},
         .cli = {.option = "--crop", .typeName = "X,Y,W,H", .split = splitCrop, .defaultText = ""}},
        {.key = "width",
         .kind = K::Number,
         .field = boundTo<&S::params, &P::outWidth>(),
         .help = {"输出宽度, 以像素计", "output size in pixels, WxH"},
         .range = SettingRange{1, 1920, 1},
         .windowDefault = 380,
         .cliDefault = 128,
         .cli = {.option = "--size", .typeName = "WxH", .split = splitSize, .partner = "height"}},
        {.key = "height",
         .kind = K::Number,
         .field = boundTo<&S::params, &P::outHeight>(),
         .help = {"输出高度, 以像素计", "output height in pixels"},
         .range = SettingRange{1, 1080, 1},
         .windowDefault = 240,
         .cliDefault = 64,
         .cli = {.option = nullptr}},
        {.key = "rate",
         .kind = K::Number,
         .field = boundTo<&S::outputRate>(),
         .help = {"输出每秒的帧数 (source: 每个输入帧一个输出帧, 各按自己的时长)",
                  "output frame rate, or source: one output frame per source frame, each shown "
                  "for its own time (a GIF's delays; a compressed stream keeps every frame's "
                  "time to the microsecond)"},
         .range = kRates,
         .windowDefault = 30,
         .cliDefault = 30,
         .cli = {.option = "--rate",
                 .typeName = "FPS",
                 .split = splitRate}},
        {.key = "rate-source",
         .kind = K::Flag,
         .field = boundTo<&S::rateSource>(),
         .help = {"每个输入帧一个输出帧, 各按自己的时长",
                  "one output frame per source frame, each shown for its own time"},
         .cli = {.option = nullptr}},
        {.key = "rule",
         .kind = K::Text,
         .field = ruleField(),
         .help = {"取模规则代码, 如 MHBH-LURD-L-N", "modulo rule code, such as MHBH-LURD-L-N"},
         .cli = {.option = "--rule", .typeName = "CODE", .defaultText = "MHBH-LURD-L-N"}},
        {.key = "algorithm",
         .kind = K::Enum,
         .field = boundTo<&S::algorithm>(),
         .help = {"二值化算法", "binarisation algorithm"},
         .choices = algorithmChoices(),
         .cli = {.option = "--algorithm", .typeName = "NAME", .defaultText = "four-direction"}},
        {.key = "gray",
         .kind = K::Number,
         .field = grayField(),
         .help = {"灰阶", "gray level (0.01..16 for the diffusions, 0.02..32 for multi-threshold)"},
         .cli = {.option = "--gray", .typeName = "G", .defaultText = "16 or 4"}},
        {.key = "threshold",
         .kind = K::Number,
         .field = boundTo<&S::params, &P::threshold>(),
         .help = {"二值化的阀值", "threshold"},
         // The threshold slider moves in hundredths.
         .range = SettingRange{1, 256, 0.01},
         .windowDefault = 128,
         .cliDefault = 128,
         .cli = {.option = "--threshold", .typeName = "T"}},
        {.key = "invert",
         .kind = K::Flag,
         .field = boundTo<&S::params, &P::invert>(),
         .help = {"反相", "invert the frames"},
         .cli = {.option = "--invert",
                 .off = "--no-invert",
                 .offHelp = "do not invert, also with a --preset"}},
        {.key = "mark",
         .kind = K::Flag,
         .field = boundTo<&S::params, &P::mark>(),
         .help = {"在每帧的角上印 Glyphex 标记",
                  "stamp the Glyphex mark in every frame's corner, also with a --preset (which "
                  "leaves it out otherwise)"},
         .windowDefault = 1,
         .cliDefault = 1,
         .cli = {.option = "--mark",
                 .off = "--no-mark",
                 .offHelp = "leave out the Glyphex mark: frames are exactly the binarised "
                            "picture"}},
        // The looks: the defaults leave every frame as it was.
        {.key = "hold",
         .kind = K::Number,
         .field = boundTo<&S::params, &P::holdBand>(),
         .label = {"保持带宽 (防闪烁, 0 为关)", "Hold band (against flicker, 0 off)"},
         .help = {"像素的值离分界不超过这个带宽时保持上一帧的颜色, 防止静止画面闪烁; 0 为关; 只用于 "
                  "Floyd-Steinberg、Atkinson 和 Sierra Lite",
                  "held diffusion band in gray levels (0: off); for floyd-steinberg, atkinson and "
                  "sierra-lite: damps flicker"},
         .range = SettingRange{0, 255, 1},
         .place = SettingPlace::Looks,
         .cli = {.option = "--hold", .typeName = "HOLD"}},
        {.key = "brightness",
         .kind = K::Number,
         .field = boundTo<&S::params, &P::brightness>(),
         .label = {"亮度", "Brightness"},
         .help = {"加到每个灰阶上的亮度", "brightness, gray levels added"},
         .range = SettingRange{-255, 255, 0},
         .place = SettingPlace::Looks,
         .cli = {.option = "--brightness", .typeName = "BRIGHTNESS"}},
        {.key = "contrast",
         .kind = K::Number,
         .field = boundTo<&S::params, &P::contrast>(),
         .label = {"对比度", "Contrast"},
         .help = {"以中灰为中心的对比度倍数", "contrast, a factor about mid-gray"},
         .range = SettingRange{0, 10, 0},
         .windowDefault = 1,
         .cliDefault = 1,
         .place = SettingPlace::Looks,
         .cli = {.option = "--contrast", .typeName = "CONTRAST"}},
        {.key = "gamma",
         .kind = K::Number,
         .field = boundTo<&S::params, &P::gamma>(),
         .label = {"伽马", "Gamma"},
         .help = {"伽马, 大于 1 时中间调变亮", "gamma (above 1 lightens the mid-tones)"},
         .range = SettingRange{0.1, 10, 0},
         .windowDefault = 1,
         .cliDefault = 1,
         .place = SettingPlace::Looks,
         .cli = {.option = "--gamma", .typeName = "GAMMA"}},
        {.key = "auto-levels",
         .kind = K::Flag,
         .field = boundTo<&S::params, &P::autoLevels>(),
         .label = {"自动色阶 (拉伸 1%..99%)", "Auto levels (stretch 1%..99%)"},
         .help = {"把每帧 1% 到 99% 的灰阶拉伸到全范围",
                  "stretch each frame's 1st..99th percentile of gray to the full range"},
         .place = SettingPlace::Looks,
         .cli = {.option = "--auto-levels"}},
        {.key = "fit",
         .kind = K::Enum,
         .field = boundTo<&S::params, &P::fit>(),
         .label = {"输出适应", "Output fit"},
         .help = {"画面如何放进输出尺寸: 拉伸, 保持比例加边, 或保持比例裁剪",
                  "stretch (to the output size), fit (aspect kept, bars) or fill (aspect kept, "
                  "the centre cut)"},
         .choices = {{"stretch", static_cast<int>(OutputFit::Stretch), {"拉伸", "Stretch"}},
                     {"fit",
                      static_cast<int>(OutputFit::Fit),
                      {"适应 (保持比例, 加边)", "Fit (keep the aspect, add bars)"}},
                     {"fill",
                      static_cast<int>(OutputFit::Fill),
                      {"填充 (保持比例, 裁剪)", "Fill (keep the aspect, crop)"}}},
         .place = SettingPlace::Looks,
         .cli = {.option = "--fit", .typeName = "FIT"}},
        {.key = "bar-color",
         .kind = K::Enum,
         .field = boundTo<&S::params, &P::barLevel>(),
         .label = {"边框颜色", "Bar colour"},
         .help = {"适应时所加边框的颜色", "the colour of --fit fit's bars"},
         .choices = {{"black", 0, {"黑色", "Black"}}, {"white", 255, {"白色", "White"}}},
         .place = SettingPlace::Looks,
         .cli = {.option = "--bar-color", .typeName = "BAR_COLOR"}},
        {.key = "background",
         .kind = K::Enum,
         .field = boundTo<&S::background>(),
         .help = {"透明图片所衬的颜色",
                  "what a transparent picture lies on: white, black, or lit or unlit (the colour "
                  "that turns a panel's pixel on or leaves it off, with --invert as given); with "
                  "a --preset unlit"},
         .choices = {{"white", static_cast<int>(StillBackground::White), {}},
                     {"black", static_cast<int>(StillBackground::Black), {}},
                     {"lit", static_cast<int>(StillBackground::Lit), {}},
                     {"unlit", static_cast<int>(StillBackground::Unlit), {}}},
         .cli = {.option = "--background", .typeName = "BACKGROUND"}},
        {.key = "name",
         .kind = K::Text,
         .field = boundTo<&S::cArray, &CArrayStyle::name>(),
         .help = {"C 数组的名字", "C array name (C output; a .h defaults to its file's stem)"},
         .scope = SettingScope::CText,
         .cli = {.option = "--name", .typeName = "IDENT"},
         .check = cNameCheck},
        {.key = "c-layout",
         .kind = K::Enum,
         .field = boundTo<&S::cArray, &CArrayStyle::layout>(),
         .help = {"C 数组的排列",
                  "flat: one array of every byte; frames: NAME[frame][byte] (C output)"},
         .choices = {{"flat", static_cast<int>(CLayout::Flat), {}},
                     {"frames", static_cast<int>(CLayout::Frames), {}}},
         .scope = SettingScope::CText,
         .cli = {.option = "--c-layout", .typeName = "LAYOUT"}},
        {.key = "progmem",
         .kind = K::Flag,
         .field = boundTo<&S::cArray, &CArrayStyle::progmem>(),
         .help = {"把数组放进 AVR 的闪存",
                  "place the array in AVR flash (PROGMEM; still compiles elsewhere)"},
         .scope = SettingScope::CText,
         .cli = {.option = "--progmem"}},
        {.key = "lvgl",
         .kind = K::Enum,
         .field = boundTo<&S::cArray, &CArrayStyle::lvgl>(),
         .help = {"每帧写成 LVGL 8 或 9 的 I1 图像",
                  "write every frame as an LVGL 8 or 9 I1 image with its palette and descriptor "
                  "(C output, rule MHBH-LURD-M-N; --preset lvgl-i1 means 9)"},
         .choices = {{"none", 0, {}}, {"8", 8, {}}, {"9", 9, {}}},
         .scope = SettingScope::CText,
         .cli = {.option = "--lvgl", .typeName = "VERSION"}},
        {.key = "compress",
         .kind = K::Flag,
         .field = boundTo<&S::stream, &StreamStyle::compress>(),
         .label = {"写压缩的帧流", "Write the compressed stream"},
         .help = {"写压缩的帧流",
                  "write the compressed frame stream: raw in a .bin, a named array in .c/.h "
                  "(glyphex_stream.h beside it decodes it)"},
         .place = SettingPlace::Panel,
         .cli = {.option = "--compress"}},
        {.key = "key-every",
         .kind = K::Number,
         .field = boundTo<&S::stream, &StreamStyle::keyEvery>(),
         .label = {"关键帧间隔", "Key frame every"},
         .help = {"压缩时至少每 N 帧一个关键帧 (0: 只有第一帧)",
                  "with --compress: a key frame at least every N frames, so a player can start "
                  "there (0: the first only)"},
         .range = SettingRange{0, 65535, 1},
         .place = SettingPlace::Panel,
         .cli = {.option = "--key-every", .typeName = "N"}},
        {.key = "stream-version",
         .kind = K::Number,
         .field = boundTo<&S::stream, &StreamStyle::version>(),
         .label = {"流版本", "Stream version"},
         .help = {"压缩流的版本: 3 按上下文编码像素 (更小), 2 字节记号 (解码快约十倍)",
                  "with --compress: the stream's version, 3 (pixels coded in context: smaller) or "
                  "2 (byte tokens: about a tenth of the decoding work, for a small MCU at a high "
                  "rate)"},
         .range = SettingRange{2, 3, 1},
         .windowDefault = 3,
         .cliDefault = 3,
         .place = SettingPlace::Panel,
         .cli = {.option = "--stream-version", .typeName = "N"}},
        {.key = "decode-budget",
         .kind = K::Number,
         .field = boundTo<&S::stream, &StreamStyle::decodeMhz>(),
         .help = {"带 --player 的版本 3 流 (AVR 板): 按 MHZ 主频让每帧的解码加上 I2C 发送不超过帧时, "
                  "超出的帧把块存为原样 (0: 不限; 32 位的板不裁)",
                  "with --player and stream version 3 for an AVR board: keep every frame's "
                  "decoding at MHZ, beside sending the frame before over I2C, within that frame's "
                  "time, by storing the blocks of a frame over it raw (0: no budget; the 32-bit "
                  "boards are not cut)"},
         .range = SettingRange{0, 1000, 1},
         .windowDefault = 16,
         .cliDefault = 16,
         .cli = {.option = "--decode-budget", .typeName = "MHZ"}},
        {.key = "decoder",
         .kind = K::Flag,
         .field = boundTo<&S::stream, &StreamStyle::decoder>(),
         .help = {"压缩且输出 C 时, 在旁边写 glyphex_stream.h",
                  "with compress and C output: write glyphex_stream.h beside it"},
         .windowDefault = 1,
         .cliDefault = 1,
         .scope = SettingScope::CText,
         .cli = {.off = "--no-decoder",
                 .offHelp = "with --compress and C output: leave glyphex_stream.h out"}},
        {.key = "max-bytes",
         .kind = K::Number,
         .field = boundTo<&S::maxBytes>(),
         .help = {"数据最多可占的字节数 (0: 不限)",
                  "fail with exit 2, replacing nothing, when the data (the frames' bytes, or the "
                  "compressed stream's) would take more; says what would fit. With --player the "
                  "limit is at most what the --board's flash leaves beside the player's own code "
                  "(0: no limit)"},
         .range = SettingRange{0, 4294967296.0, 1},
         .cli = {.option = "--max-bytes", .typeName = "N", .split = splitBytes}},
        // The sketch beside C text drives the panel its --preset names.
        {.key = "player-panel",
         .kind = K::Enum,
         .field = boundTo<&S::stream, &StreamStyle::player>(),
         .label = {"播放程序的屏", "Player's panel"},
         .help = {"C 文本旁的播放程序所驱动的屏 (none: 没有)",
                  "the panel the player sketch beside the C text drives (none: no sketch)"},
         .choices = {{"none", static_cast<int>(PlayerPanel::None), {"无", "None"}},
                     {"ssd1306", static_cast<int>(PlayerPanel::Ssd1306), {"SSD1306", "SSD1306"}},
                     {"sh1106", static_cast<int>(PlayerPanel::Sh1106), {"SH1106", "SH1106"}},
                     {"ssd1309", static_cast<int>(PlayerPanel::Ssd1309), {"SSD1309", "SSD1309"}}},
         .scope = SettingScope::CText,
         .place = SettingPlace::Panel},
        {.key = "player-address",
         .kind = K::Number,
         .field = boundTo<&S::stream, &StreamStyle::playerAddress>(),
         .help = {"播放程序的屏的 7 位 I2C 地址", "the panel's I2C address for --player"},
         .range = SettingRange{0x08, 0x77, 1},
         .windowDefault = 0x3C,
         .cliDefault = 0x3C,
         .cli = {.option = "--player-address",
                 .typeName = "ADDR",
                 .split = splitAddress,
                 .defaultText = "0x3C"}},
        {.key = "player-bus",
         .kind = K::Enum,
         .field = boundTo<&S::stream, &StreamStyle::playerBus>(),
         .label = {"连接方式", "Bus"},
         .help = {"播放程序如何连到 SSD1306: I2C 或硬件 SPI",
                  "how --player's sketch reaches an SSD1306: i2c (Wire), or spi (hardware SPI; "
                  "chip select, data/command and reset on pins 10, 9 and 8)"},
         .choices = {{"i2c", static_cast<int>(PlayerBus::I2c), {"I2C", "I2C"}},
                     {"spi", static_cast<int>(PlayerBus::Spi), {"SPI", "SPI"}}},
         .scope = SettingScope::CText,
         .place = SettingPlace::Panel,
         .cli = {.option = "--player-bus", .typeName = "BUS"}},
        {.key = "player-kind",
         .kind = K::Enum,
         .field = boundTo<&S::stream, &StreamStyle::playerKind>(),
         .label = {"播放程序", "Player"},
         .help = {"--player 写什么: Arduino 草图, 或 QMK 键盘的模块",
                  "what --player writes: arduino (a sketch folder) or qmk (glyphex_anim.c and .h "
                  "for a QMK keymap's OLED, with an ssd1306 --preset)"},
         .choices = {{"arduino", static_cast<int>(PlayerKind::Arduino), {"Arduino 草图", "Arduino sketch"}},
                     {"qmk", static_cast<int>(PlayerKind::Qmk), {"QMK 模块", "QMK module"}}},
         .scope = SettingScope::CText,
         .place = SettingPlace::Panel,
         .cli = {.option = "--player-kind", .typeName = "KIND"}},
        {.key = "player-layout",
         .kind = K::Enum,
         .field = boundTo<&S::stream, &StreamStyle::playerLayout>(),
         .label = {"QMK 屏的放法", "QMK panel"},
         .help = {"QMK 模块的屏: 横放, 或竖放 (转 90 度)",
                  "with --player-kind qmk: landscape, or portrait: the panel turned a quarter, "
                  "frames as tall as the preset is wide"},
         .choices = {{"landscape", static_cast<int>(PlayerLayout::Landscape), {"横放", "Landscape"}},
                     {"portrait", static_cast<int>(PlayerLayout::Portrait), {"竖放 (转 90 度)", "Portrait (turned a quarter)"}}},
         .scope = SettingScope::CText,
         .place = SettingPlace::Panel,
         .cli = {.option = "--player-layout", .typeName = "LAYOUT"}},
        {.key = "board",
         .kind = K::Enum,
         .field = boundTo<&S::stream, &StreamStyle::board>(),
         .label = {"板子", "Board"},
         .help = {"--player 的草图所用的板子: 它的闪存减去引导程序和播放程序, 就是帧流的上限",
                  "the board --player's sketch is for: its flash less the boot loader and the "
                  "player's own code bounds the stream (docs/formats.md gives each board's)"},
         .choices = boardChoices(),
         .scope = SettingScope::CText,
         .place = SettingPlace::Panel,
         .cli = {.option = "--board", .typeName = "BOARD"}},
        {.key = "source-pane-fit",
         .kind = K::Enum,
         .field = boundTo<&S::inputFit>(),
         .help = {"输入窗格如何显示画面", "how the window's source pane shows the frame"},
         .choices = kPaneFits,
         .scope = SettingScope::Window},
        {.key = "result-pane-fit",
         .kind = K::Enum,
         .field = boundTo<&S::outputFit>(),
         .help = {"输出窗格如何显示画面", "how the window's result pane shows the frame"},
         .choices = kPaneFits,
         .scope = SettingScope::Window},
    };
}

}  // namespace

std::vector<std::string> SettingRow::names() const {
    // Collected afresh at each call, in the order of the choices; a row without choices gives an
    // empty list.
    std::vector<std::string> n;
    for (const SettingChoice& choice : choices) n.emplace_back(choice.name);
    return n;
}

// The pointers lead into the schema's static table and stay valid as long as that does. They come
// in schema order, so moving a row in makeSchema moves it here too.
std::vector<const SettingRow*> settingRowsAt(SettingPlace place) {
    std::vector<const SettingRow*> rows;
    for (const SettingRow& row : settingsSchema())
        if (row.place == place) rows.push_back(&row);
    return rows;
}

std::span<const SettingRow> settingsSchema() {
    // The language runs this initialiser once, even when several threads arrive together.
    // makeSchema must not look up a row while it runs, since entering this function again during
    // the initialisation is undefined; the split functions do look rows up, but only when a flag
    // is parsed.
    static const std::vector<SettingRow> rows = makeSchema();
    return rows;
}

// Compares the key exactly, case included, and returns null for one it does not know. This is the
// lookup for keys that come from a user or a file.
const SettingRow* findSetting(std::string_view key) {
    for (const SettingRow& row : settingsSchema())
        if (key == row.key) return &row;
    return nullptr;
}

const SettingRow& settingRow(std::string_view key) {
    if (const SettingRow* row = findSetting(key)) return *row;
    // For keys written in the code itself, where a miss is a programming mistake. A reference
    // cannot say "not found", so the program stops here.
    std::abort();
}

// Unlike choiceOf, a value without a choice gives an empty text instead of the first name: for
// bar-color 255 gives "white" and 100 gives nothing. An unknown key aborts in settingRow.
std::string choiceName(std::string_view key, int value) {
    for (const SettingChoice& choice : settingRow(key).choices)
        if (choice.value == value) return choice.name;
    return {};
}

std::string rangeText(const SettingRange& range) {
    return shortestText(range.min) + ".." + shortestText(range.max);
}

bool withinRange(const SettingRange& range, double value) {
    // Both ends belong to the range. NaN fails the comparisons and so counts as outside.
    return value >= range.min && value <= range.max;
}

double clampToRow(std::string_view key, double value) {
    // The row must have a range, which is not tested here; a key such as gray, whose row has none,
    // may not be passed.
    const SettingRange& range = *settingRow(key).range;
    // Written as a negation so that NaN, for which every comparison is false, ends at the minimum
    // instead of passing through. For width, 0 gives 1 and 2000 gives 1920.
    if (!(value >= range.min)) return range.min;
    if (value > range.max) return range.max;
    return value;
}

// Completes sentences such as "expects ..." in the refusals, so each result is a phrase without a
// capital or a full stop.
std::string valuesText(const SettingRow& row) {
    switch (row.kind) {
        case SettingKind::Enum: {
            std::string text = "one of ";
            for (size_t i = 0; i < row.choices.size(); ++i)
                text += (i == 0 ? "" : ", ") + std::string(row.choices[i].name);
            return text;
        }
        case SettingKind::Flag:
            return "0 or 1";
        case SettingKind::Number:
            return row.range ? rangeText(*row.range) : "a number";
        case SettingKind::Text:
        case SettingKind::Path:
            // Texts and paths have no set of values to name and share the general answer after the
            // switch. There is no default label, so a compiler can warn when a new kind is added
            // and not handled.
            break;
    }
    return "a text";
}

std::string cliHelp(const SettingRow& row) {
    std::string text = row.help.en;
    // A flag with a partner speaks for two rows and is finished here. For --size this gives
    // "output size in pixels, WxH (1..1920 x 1..1080, default 128x64)". The partner must have a
    // range too.
    if (row.cli.partner && row.range) {
        const SettingRow& other = settingRow(row.cli.partner);
        return text + " (" + rangeText(*row.range) + " x " + rangeText(*other.range) +
               ", default " + shortestText(row.cliDefault) + "x" +
               shortestText(other.cliDefault) + ")";
    }
    // Defaults of enums and texts are read from a fresh record through the row's own getter, so
    // they follow the record without being repeated here. Numbers use cliDefault instead, because
    // the window may start from another value.
    const WindowSettings defaults;
    std::string fallback;
    if (row.kind == SettingKind::Enum) {
        text += ": ";
        for (size_t i = 0; i < row.choices.size(); ++i)
            text += (i == 0 ? "" : ", ") + std::string(row.choices[i].name);
        fallback = row.get(defaults);
    } else if (row.kind == SettingKind::Number) {
        // For threshold the finished line reads "threshold; 1..256, default 128". A number without
        // a range, such as gray, gets no range phrase, and its help text gives the limits.
        if (row.range) text += "; " + rangeText(*row.range);
        fallback = shortestText(row.cliDefault);
    } else if (row.kind == SettingKind::Text) {
        fallback = row.get(defaults);
    }
    // A defaultText that is not null wins over the computed value, for defaults that are no single
    // number, such as "the probed rate". When the result is empty, no default is mentioned.
    const std::string given = row.cli.defaultText ? row.cli.defaultText : fallback;
    // Flags and paths get no default phrase at all. An enum's is set off by a semicolon, because
    // the names before it are already separated by commas.
    if (row.kind != SettingKind::Flag && row.kind != SettingKind::Path && !given.empty())
        text += (row.kind == SettingKind::Enum ? "; default " : ", default ") + given;
    return text;
}
