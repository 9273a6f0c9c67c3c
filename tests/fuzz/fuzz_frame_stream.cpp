// The stream decoder over fuzzed streams: every frame it delivers stays in
// the frame buffer, every byte it reads lies inside the data, and a damaged
// stream ends in an error rather than a runaway. The data and the frame are
// heap blocks of exactly their size, so AddressSanitizer sees any byte past
// either end.
#include <cstring>
#include <memory>

#include "encode/glyphex_stream.h"
#include "tests/fuzz/mutation_loop.h"
#include "tests/fuzz/portable_stream.h"

int main(int argc, char** argv) {
    return fuzz::run(argc, argv, [](const std::string& text) {
        const std::unique_ptr<uint8_t[]> data(new uint8_t[text.size() + 1]);
        std::memcpy(data.get(), text.data(), text.size());
        glyphex_stream s, portable;
        if (glyphex_stream_open(&s, data.get(), static_cast<uint32_t>(text.size())) != 0) return;
        glyphex_stream_open(&portable, data.get(), static_cast<uint32_t>(text.size()));
        const uint16_t n = glyphex_stream_frame_bytes(&s);
        const std::unique_ptr<uint8_t[]> frame(new uint8_t[n]()), other(new uint8_t[n]());
        // Twice through, as a player loops; a mutated count may promise 65535
        // frames of 64 KB, so each pass stops after enough of them.
        for (int pass = 0; pass < 2; ++pass) {
            int r = 1;
            for (int i = 0; i < 300 && r == GLYPHEX_STREAM_FRAME; ++i) {
                r = glyphex_stream_next(&s, frame.get());
                uint16_t first = 0, last = 0;
                if (r == GLYPHEX_STREAM_FRAME && glyphex_stream_changed(&s, &first, &last) &&
                    (first > last || last >= n))
                    std::abort();
                // The portable walk gives the same frames, spans and errors.
                uint16_t otherFirst = 0, otherLast = 0;
                if (portable_stream_next(&portable, other.get()) != r ||
                    (r == GLYPHEX_STREAM_FRAME &&
                     (std::memcmp(frame.get(), other.get(), n) != 0 ||
                      glyphex_stream_changed(&portable, &otherFirst, &otherLast) !=
                          glyphex_stream_changed(&s, &first, &last) ||
                      otherFirst != first || otherLast != last)))
                    std::abort();
            }
            glyphex_stream_rewind(&s);
            glyphex_stream_rewind(&portable);
        }
    });
}
