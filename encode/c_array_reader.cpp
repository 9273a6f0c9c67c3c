/*
 * Pulls byte arrays out of C text, together with what the text states about them, by feeding the
 * tokens of a CScanner to two small state machines. ArrayFinder recognises a bracketed declaration
 * with a braced initialiser and gathers its values; StatementReader recognises number defines and
 * head comments and hands them to Statements, which fills fields of the CArrayData vector it
 * refers to. readCArrays scans twice, because Statements indexes the arrays by name and so needs
 * them found first. readCArray settles the wanted name beforehand, so a single pass can feed both
 * machines.
 */
#include "encode/c_array_reader.h"

#include <limits>
#include <unordered_map>

#include "encode/c_array_writer.h"
#include "encode/c_scanner.h"

namespace {

using Kind = CToken::Kind;

// NAME [ ... ] ... = { values }: the name right before the first bracket, and
// every integer constant between the braces, at any depth of braces.
// Preprocessor lines are skipped wherever they stand. Fed one token at a
// time; only the values of the arrays it is asked to keep are kept.
class ArrayFinder {
public:
    // keep: whether to keep the values of an array named `name`
    using Keep = bool (*)(const std::string& wanted, const std::string& name);
    ArrayFinder(std::string wanted, Keep keep) : wanted_(std::move(wanted)), keep_(keep) {}

    // True when t closes an array of good values, which array() then holds.
    bool take(const CToken& t) {
        // A comment leaves the state untouched, so one standing between a name and its bracket, or
        // among the values, changes nothing.
        if (t.kind == Kind::Comment) return false;
        // The flag lasts until the next token that starts a line. An #if among the values thus
        // drops only its own line, and the values after it count whatever its condition says.
        if (t.startsLine) directive_ = t.is('#');
        if (directive_) return false;
        switch (state_) {
            case State::Values:
                if (t.is('{')) {
                    ++depth_;
                } else if (t.is('}')) {
                    // Only the outermost brace ends the array; the inner ones of a row-per-frame
                    // array just bring the depth back to 1.
                    if (--depth_ == 0) {
                        state_ = State::Outside;
                        lastName_.clear();
                        return good_ && values_ > 0;
                    }
                } else if (!t.is(',')) {
                    // Anything but a brace or comma must be a whole integer constant of at most
                    // 255. In {1, 256, 3} the 256 clears good_, the 3 is then ignored, and the
                    // closing brace returns false. Braces are still counted meanwhile, so the end
                    // of the bad array is found.
                    const auto value =
                        t.kind == Kind::Number && !t.cut ? cIntegerValue(t.text) : std::nullopt;
                    good_ = good_ && value && *value <= 255;
                    if (good_) {
                        ++values_;
                        // values_ counts even when bytes are not kept, so a finder that stores
                        // nothing can still tell a filled array from an empty one.
                        if (keeping_) array_.bytes.push_back(static_cast<uint8_t>(*value));
                    }
                }
                return false;
            case State::Bounds:
                // Sizes, further brackets and words such as PROGMEM pass by here until the equals
                // sign. A semicolon or brace first means there is no initialiser, as in a plain
                // declaration or a function with an array parameter.
                if (t.is('=')) {
                    state_ = State::Equals;
                } else if (t.is(';') || t.is('{') || t.is('}')) {
                    state_ = State::Outside;
                    lastName_.clear();
                }
                return false;
            case State::Equals:
                if (t.is('{')) {
                    // Starting from a fresh object matters: the caller may have moved the previous
                    // array's contents out through array().
                    array_ = CArrayData{};
                    array_.name = arrayName_;
                    keeping_ = keep_(wanted_, arrayName_);
                    depth_ = 1;
                    good_ = true;
                    values_ = 0;
                    state_ = State::Values;
                    return false;
                }
                // In x[0] = y[1] the token y is no brace, but it may be the name before the next
                // bracket, so it must still reach the checks below.
                state_ = State::Outside;  // and this token is looked at afresh
                break;
            case State::Outside:
                break;
        }
        // The second bracket of a[2][3] is met in State::Bounds and never gets here, so the name
        // stays a.
        if (t.is('[') && !lastName_.empty()) {
            arrayName_ = lastName_;
            state_ = State::Bounds;
        }
        // A cut identifier is treated as no name at all, so a shortened spelling cannot pass for
        // an array's name.
        if (t.kind == Kind::Identifier && !t.cut)
            lastName_.assign(t.text);
        else
            lastName_.clear();
        return false;
    }

    // Holds a complete array from the moment take() returns true until the next initialiser opens;
    // the reference is mutable so that callers can move the bytes out.
    CArrayData& array() { return array_; }

private:
    enum class State { Outside, Bounds, Equals, Values };
    std::string wanted_;
    Keep keep_;
    State state_ = State::Outside;
    std::string lastName_;  // the token before, when it was a name
    std::string arrayName_;
    CArrayData array_;
    bool keeping_ = false;
    int depth_ = 0;
    size_t values_ = 0;
    bool good_ = true;
    bool directive_ = false;
};

bool keepAll(const std::string&, const std::string&) { return true; }
bool keepNone(const std::string&, const std::string&) { return false; }
bool keepWanted(const std::string& wanted, const std::string& name) { return name == wanted; }

std::vector<CArrayData> findArrays(std::string_view text) {
    std::vector<CArrayData> arrays;
    CScanner scanner(text);
    ArrayFinder finder({}, keepAll);
    for (CToken t = scanner.next(); t.kind != Kind::End; t = scanner.next())
        if (finder.take(t)) arrays.push_back(std::move(finder.array()));
    return arrays;
}

// ABCD-EFGH-L-N fits: dashes at 4, 9 and 11, letters elsewhere. The length test also turns away a
// code cut short by the end of a comment.
bool isRuleCode(std::string_view s) {
    // [A-Z]{4}-[A-Z]{4}-[LM]-[NI]
    if (s.size() != 13) return false;
    for (size_t i = 0; i < 13; ++i) {
        const char c = s[i];
        const bool fits = i == 4 || i == 9 || i == 11 ? c == '-'
                          : i == 10                   ? c == 'L' || c == 'M'
                          : i == 12                   ? c == 'N' || c == 'I'
                                                      : c >= 'A' && c <= 'Z';
        if (!fits) return false;
    }
    return true;
}

// What our own head comments and #defines state about the arrays found: the
// first statement for an array counts, as it would for a reader of the text.
class Statements {
public:
    // The maps hold positions in arrays, so the vector must outlive this object and keep its
    // order. They are multimaps because names can repeat, and because walk and Walk share the
    // prefix WALK.
    explicit Statements(std::vector<CArrayData>& arrays) : arrays_(arrays) {
        for (size_t i = 0; i < arrays.size(); ++i) {
            byName_.emplace(arrays[i].name, i);
            byPrefix_.emplace(cConstantPrefix(arrays[i].name), i);
        }
    }

    // "/* NAME: ... rule CODE ...": the code before the comment's first star.
    void readComment(std::string_view comment) {
        if (comment.substr(0, 3) != "/* ") return;
        const std::string_view rest = comment.substr(3);
        const size_t colon = rest.find(": ");
        if (colon == std::string_view::npos) return;
        const auto [first, last] = byName_.equal_range(std::string(rest.substr(0, colon)));
        if (first == last) return;
        const size_t star = rest.find('*', colon + 2);
        const std::string_view body =
            rest.substr(colon + 2, star == std::string_view::npos ? star : star - colon - 2);
        std::string_view code;
        // The search goes on past a "rule " that no code follows; if several codes stand in one
        // comment, the last is taken.
        for (size_t at = body.find("rule "); at != std::string_view::npos;
             at = body.find("rule ", at + 1))
            if (isRuleCode(body.substr(at + 5, 13))) code = body.substr(at + 5, 13);
        std::optional<bool> lit;
        for (const bool litOne : {true, false})
            if (body.find(cLitText(litOne)) != std::string_view::npos) lit = litOne;
        // Only fields still unset are filled, so an earlier comment wins, while one without a code
        // leaves room for a later one to supply it.
        for (auto it = first; it != last; ++it) {
            CArrayData& array = arrays_[it->second];
            if (array.ruleCode.empty()) array.ruleCode = code;
            if (!array.litOne) array.litOne = lit;
        }
    }

    // #define NAME_WIDTH 84u and the like.
    void define(std::string_view constant, uint64_t value) {
        // A larger value would be silently shortened by the cast below, so it is ignored.
        if (value > std::numeric_limits<uint32_t>::max()) return;
        struct Field {
            std::string_view suffix;
            std::optional<uint32_t> CArrayData::*member;
        };
        static constexpr Field fields[] = {{"_FRAME_MS", &CArrayData::frameMs},
                                           {"_WIDTH", &CArrayData::width},
                                           {"_HEIGHT", &CArrayData::height},
                                           {"_FRAME_BYTES", &CArrayData::frameBytes}};
        // WALK_WIDTH ends in _WIDTH, which leaves WALK to look up among the prefixes. A constant
        // that is nothing but the suffix has no prefix and is skipped.
        for (const Field& f : fields) {
            if (constant.size() <= f.suffix.size() ||
                constant.substr(constant.size() - f.suffix.size()) != f.suffix)
                continue;
            const auto [first, last] = byPrefix_.equal_range(
                std::string(constant.substr(0, constant.size() - f.suffix.size())));
            for (auto it = first; it != last; ++it) {
                std::optional<uint32_t>& field = arrays_[it->second].*f.member;
                if (!field) field = static_cast<uint32_t>(value);
            }
        }
    }

private:
    std::vector<CArrayData>& arrays_;
    std::unordered_multimap<std::string, size_t> byName_, byPrefix_;
};

// # define NAME NUMBER, and nothing else on the (joined) line; and our head
// comments. Fed one token at a time.
class StatementReader {
public:
    explicit StatementReader(Statements& statements) : statements_(statements) {}

    void take(const CToken& t) {
        if (t.kind == Kind::Comment) {
            statements_.readComment(t.text);
            return;
        }
        if (t.startsLine || t.kind == Kind::End) {
            // Only the start of another line, or the end of the text, proves that nothing followed
            // the number. The define is therefore stored here, and the End token has to be fed in
            // too.
            if (step_ == Step::Value) statements_.define(constant_, value_);
            step_ = t.is('#') ? Step::Hash : Step::None;
            return;
        }
        switch (step_) {
            case Step::Hash:
                step_ =
                    t.kind == Kind::Identifier && t.text == "define" ? Step::Define : Step::None;
                break;
            case Step::Define:
                step_ = t.kind == Kind::Identifier && !t.cut ? Step::Name : Step::None;
                constant_.assign(t.text);
                break;
            case Step::Name: {
                // A macro with parameters, or a value in parentheses, drops out here because its
                // next token is no number.
                const auto v =
                    t.kind == Kind::Number && !t.cut ? cIntegerValue(t.text) : std::nullopt;
                step_ = v ? Step::Value : Step::None;
                value_ = v.value_or(0);
                break;
            }
            case Step::Value:  // more than a number: an expression we do not evaluate
            case Step::None:
                step_ = Step::None;
                break;
        }
    }

private:
    enum class Step { None, Hash, Define, Name, Value };
    Statements& statements_;
    Step step_ = Step::None;
    std::string constant_;
    uint64_t value_ = 0;
};

void readStatements(std::string_view text, std::vector<CArrayData>& arrays) {
    Statements statements(arrays);
    StatementReader reader(statements);
    CScanner scanner(text);
    for (CToken t = scanner.next();; t = scanner.next()) {
        // End goes to the reader before the loop stops, or a define on the last line would be
        // lost.
        reader.take(t);
        if (t.kind == Kind::End) return;
    }
}

// The name of the first array of good values, from where the source stands.
std::optional<std::string> firstArrayName(CTextSource& source) {
    CScanner scanner(source);
    ArrayFinder finder({}, keepNone);
    for (CToken t = scanner.next(); t.kind != Kind::End; t = scanner.next())
        if (finder.take(t)) return finder.array().name;
    return std::nullopt;
}

}  // namespace

std::vector<CArrayData> readCArrays(std::string_view text) {
    std::vector<CArrayData> arrays = findArrays(text);
    if (!arrays.empty()) readStatements(text, arrays);
    return arrays;
}

CArrayRead readCArray(CTextSource& source, const std::string& name) {
    CArrayRead read;
    std::string wanted = name;
    if (wanted.empty()) {
        // The first array's name, then its values: two passes, so neither
        // keeps more than the one array.
        const auto first = firstArrayName(source);
        if (!first) return read;
        wanted = *first;
        if (!source.rewind()) return read;
    }
    // The entry is named before its bytes are known, so that a head comment or define standing
    // ahead of the array already finds it.
    std::vector<CArrayData> found(1);
    found[0].name = wanted;
    Statements statements(found);
    StatementReader reader(statements);
    ArrayFinder finder(wanted, keepWanted);
    bool have = false;
    CScanner scanner(source);
    for (CToken t = scanner.next();; t = scanner.next()) {
        reader.take(t);
        if (t.kind == Kind::End) break;
        // take() also reports good arrays of other names, whose bytes were not kept, hence the
        // name test. Once the array is found the finder rests, but the loop runs on to the end
        // because defines may follow the array.
        if (!have && finder.take(t) && finder.array().name == wanted) {
            have = true;
            found[0].bytes = std::move(finder.array().bytes);
        }
    }
    if (have) {
        read.array = std::move(found[0]);
    } else if (!name.empty() && source.rewind()) {
        // Only a search by name asks this question; if the source cannot rewind, the answer stays
        // false.
        read.otherArrays = firstArrayName(source).has_value();
    }
    return read;
}
