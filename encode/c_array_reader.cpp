#include "encode/c_array_reader.h"

#include <limits>
#include <unordered_map>

#include "encode/c_array_writer.h"
#include "encode/c_scanner.h"

namespace {

using Kind = CToken::Kind;

// NAME [ ... ] ... = { values }: the name right before the first bracket, and
// every integer constant between the braces, at any depth of braces.
// Preprocessor lines are skipped wherever they stand.
std::vector<CArrayData> findArrays(std::string_view text) {
    enum class State { Outside, Bounds, Equals, Values };
    std::vector<CArrayData> arrays;
    CScanner scanner(text);
    State state = State::Outside;
    std::string_view lastName;  // the token before, when it was a name
    std::string_view arrayName;
    CArrayData array;
    int depth = 0;
    bool good = true;
    bool directive = false;
    for (CToken t = scanner.next(); t.kind != Kind::End; t = scanner.next()) {
        if (t.kind == Kind::Comment) continue;
        if (t.startsLine) directive = t.is('#');
        if (directive) continue;
        switch (state) {
            case State::Values:
                if (t.is('{')) {
                    ++depth;
                } else if (t.is('}')) {
                    if (--depth == 0) {
                        if (good && !array.bytes.empty()) arrays.push_back(std::move(array));
                        state = State::Outside;
                        lastName = {};
                    }
                } else if (!t.is(',')) {
                    const auto value =
                        t.kind == Kind::Number ? cIntegerValue(t.text) : std::nullopt;
                    good = good && value && *value <= 255;
                    if (good) array.bytes.push_back(static_cast<uint8_t>(*value));
                }
                continue;
            case State::Bounds:
                if (t.is('=')) {
                    state = State::Equals;
                } else if (t.is(';') || t.is('{') || t.is('}')) {
                    state = State::Outside;
                    lastName = {};
                }
                continue;
            case State::Equals:
                if (t.is('{')) {
                    array = CArrayData{};
                    array.name = arrayName;
                    depth = 1;
                    good = true;
                    state = State::Values;
                    continue;
                }
                state = State::Outside;  // and this token is looked at afresh
                break;
            case State::Outside:
                break;
        }
        if (t.is('[') && !lastName.empty()) {
            arrayName = lastName;
            state = State::Bounds;
        }
        lastName = t.kind == Kind::Identifier ? t.text : std::string_view{};
    }
    return arrays;
}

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
        for (size_t at = body.find("rule "); at != std::string_view::npos;
             at = body.find("rule ", at + 1))
            if (isRuleCode(body.substr(at + 5, 13))) code = body.substr(at + 5, 13);
        std::optional<bool> lit;
        for (const bool litOne : {true, false})
            if (body.find(cLitText(litOne)) != std::string_view::npos) lit = litOne;
        for (auto it = first; it != last; ++it) {
            CArrayData& array = arrays_[it->second];
            if (array.ruleCode.empty()) array.ruleCode = code;
            if (!array.litOne) array.litOne = lit;
        }
    }

    // #define NAME_WIDTH 84u and the like.
    void define(std::string_view constant, uint64_t value) {
        if (value > std::numeric_limits<uint32_t>::max()) return;
        struct Field {
            std::string_view suffix;
            std::optional<uint32_t> CArrayData::*member;
        };
        static constexpr Field fields[] = {{"_FRAME_MS", &CArrayData::frameMs},
                                           {"_WIDTH", &CArrayData::width},
                                           {"_HEIGHT", &CArrayData::height}};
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

void readStatements(std::string_view text, std::vector<CArrayData>& arrays) {
    Statements statements(arrays);
    // # define NAME NUMBER, and nothing else on the (joined) line.
    enum class Step { None, Hash, Define, Name, Value };
    Step step = Step::None;
    std::string_view constant;
    uint64_t value = 0;
    CScanner scanner(text);
    for (CToken t = scanner.next();; t = scanner.next()) {
        if (t.kind == Kind::Comment) {
            statements.readComment(t.text);
            continue;
        }
        if (t.startsLine || t.kind == Kind::End) {
            if (step == Step::Value) statements.define(constant, value);
            step = t.is('#') ? Step::Hash : Step::None;
            if (t.kind == Kind::End) return;
            continue;
        }
        switch (step) {
            case Step::Hash:
                step = t.kind == Kind::Identifier && t.text == "define" ? Step::Define : Step::None;
                break;
            case Step::Define:
                step = t.kind == Kind::Identifier ? Step::Name : Step::None;
                constant = t.text;
                break;
            case Step::Name: {
                const auto v = t.kind == Kind::Number ? cIntegerValue(t.text) : std::nullopt;
                step = v ? Step::Value : Step::None;
                value = v.value_or(0);
                break;
            }
            case Step::Value:  // more than a number: an expression we do not evaluate
            case Step::None:
                step = Step::None;
                break;
        }
    }
}

}  // namespace

std::vector<CArrayData> readCArrays(std::string_view text) {
    std::vector<CArrayData> arrays = findArrays(text);
    if (!arrays.empty()) readStatements(text, arrays);
    return arrays;
}
