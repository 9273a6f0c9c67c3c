// The C array reader over fuzzed text: hostile comments, numbers and names
// give arrays or none, never a crash or a runaway.
#include "encode/c_array_reader.h"
#include "tests/fuzz/mutation_loop.h"

int main(int argc, char** argv) {
    return fuzz::run(argc, argv, [](const std::string& text) {
        for (const CArrayData& array : readCArrays(text)) {
            volatile size_t n = array.bytes.size();
            static_cast<void>(n);
        }
    });
}
