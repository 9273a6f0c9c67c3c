// The C array reader over fuzzed text: hostile comments, numbers and names
// give arrays or none, never a crash or a runaway; and one array read as a
// stream, the first or one named, is that array of the whole text.
#include <cstdlib>

#include "encode/c_array_reader.h"
#include "tests/fuzz/mutation_loop.h"

namespace {

bool sameArray(const CArrayData& a, const CArrayData& b) {
    return a.name == b.name && a.bytes == b.bytes && a.frameMs == b.frameMs &&
           a.width == b.width && a.height == b.height && a.frameBytes == b.frameBytes &&
           a.ruleCode == b.ruleCode;
}

}  // namespace

int main(int argc, char** argv) {
    return fuzz::run(argc, argv, [](const std::string& text) {
        const std::vector<CArrayData> arrays = readCArrays(text);
        CTextView first(text);
        const CArrayRead read = readCArray(first, "");
        if (read.array.has_value() != !arrays.empty()) std::abort();
        if (read.array && !sameArray(*read.array, arrays[0])) std::abort();
        for (size_t i = 0; i < arrays.size() && i < 3; ++i) {
            CTextView named(text);
            const CArrayRead byName = readCArray(named, arrays[i].name);
            size_t firstOfName = 0;
            while (arrays[firstOfName].name != arrays[i].name) ++firstOfName;
            if (!byName.array || !sameArray(*byName.array, arrays[firstOfName])) std::abort();
        }
    });
}
