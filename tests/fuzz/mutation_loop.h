#pragma once
// A small mutation fuzzer that runs as a plain test program: every file of a
// seed corpus, then a fixed number of mutations of them (flips, inserts,
// deletions, repeats and splices, from a fixed seed so a failure repeats), each
// handed to the target. Built with AddressSanitizer and UndefinedBehavior-
// Sanitizer, any fault aborts the program and fails the test.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fuzz {

inline std::vector<std::string> readCorpus(const std::string& folder) {
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        seeds.push_back(text.str());
    }
    return seeds;
}

inline std::string mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937& rng) {
    const auto pick = [&rng](size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
    };
    static const char* const kTokens[] = {"=", ",", "{", "}", "0x", "\n", "\r", "/*", "*/", "//",
                                          "#define ", "99999999999999999999", "-1", "\0", "1e308",
                                          "nan", "_FRAME_MS ", "[]", "0xFFFFFFFFFFFFFFFFFF"};
    const int steps = 1 + static_cast<int>(pick(4));
    for (int i = 0; i < steps; ++i) {
        switch (pick(6)) {
            case 0:  // flip a byte
                if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1 + pick(255));
                break;
            case 1: {  // insert a token
                const std::string token = kTokens[pick(std::size(kTokens))];
                s.insert(pick(s.size() + 1), token.empty() ? std::string(1, '\0') : token);
                break;
            }
            case 2:  // delete a run
                if (!s.empty()) {
                    const size_t at = pick(s.size());
                    s.erase(at, pick(s.size() - at + 1));
                }
                break;
            case 3:  // repeat a run, up to long lines and deep nesting
                if (!s.empty()) {
                    const size_t at = pick(s.size());
                    const std::string run = s.substr(at, 1 + pick(16));
                    std::string many;
                    for (size_t k = 0, n = 1 + pick(4000); k < n; ++k) many += run;
                    s.insert(at, many);
                }
                break;
            case 4: {  // splice with another seed
                const std::string& other = seeds[pick(seeds.size())];
                s = s.substr(0, pick(s.size() + 1)) + other.substr(pick(other.size() + 1));
                break;
            }
            default:  // a random byte
                s.insert(pick(s.size() + 1), 1, static_cast<char>(pick(256)));
        }
    }
    return s;
}

// argv: CORPUS_FOLDER [MUTATIONS]
inline int run(int argc, char** argv, const std::function<void(const std::string&)>& target) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER [MUTATIONS]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> seeds = readCorpus(argv[1]);
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    const long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 3000;
    for (const std::string& seed : seeds) target(seed);
    std::mt19937 rng(20261215);
    for (long i = 0; i < mutations; ++i) {
        const std::string& seed = seeds[static_cast<size_t>(i) % seeds.size()];
        target(mutate(seed, seeds, rng));
    }
    std::printf("%zu seeds, %ld mutations\n", seeds.size(), mutations);
    return 0;
}

}  // namespace fuzz
