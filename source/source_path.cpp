#include "source/source_path.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

// The one number field of a sequence's name, as ffmpeg's image2 reads it:
// "%d", "%0Nd" or "%Nd" (N below 10), "%%" a percent sign; nothing else after
// a percent sign. Where the field starts and ends, or nothing.
std::optional<std::pair<size_t, size_t>> numberField(const std::string& path) {
    std::optional<std::pair<size_t, size_t>> field;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') continue;
        if (i + 1 < path.size() && path[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < path.size() && j < i + 3 && path[j] >= '0' && path[j] <= '9') ++j;
        if (j >= path.size() || path[j] != 'd' || field) return std::nullopt;
        field = std::pair{i, j + 1};
        i = j;
    }
    return field;
}

}  // namespace

namespace {

// The name of picture `number` of the sequence path names with its field.
std::string sequenceName(const std::string& path, std::pair<size_t, size_t> field,
                         uint64_t number) {
    // "%03d": zero-padded to 3; "%3d": space-padded.
    const std::string width = path.substr(field.first + 1, field.second - field.first - 2);
    const bool zeros = !width.empty() && width[0] == '0';
    const size_t places = width.empty() ? 0 : size_t(std::stoi(width));
    std::string digits = std::to_string(number);
    if (digits.size() < places) digits.insert(0, places - digits.size(), zeros ? '0' : ' ');
    std::string name = path.substr(0, field.first) + digits + path.substr(field.second);
    // "%%" is one percent sign in the file's name.
    for (size_t at = name.find("%%"); at != std::string::npos; at = name.find("%%", at + 1))
        name.erase(at, 1);
    return name;
}

// The number of the first picture, as ffmpeg looks for it (0 to 4).
std::optional<uint64_t> firstNumber(const std::string& path, std::pair<size_t, size_t> field) {
    for (const uint64_t number : {0, 1, 2, 3, 4})
        if (isFile(sequenceName(path, field, number))) return number;
    return std::nullopt;
}

}  // namespace

std::string firstSequencePicture(const std::string& path) {
    const auto field = numberField(path);
    if (!field || isFile(path)) return {};
    const auto first = firstNumber(path, *field);
    return first ? sequenceName(path, *field, *first) : std::string();
}

std::vector<std::string> sequencePictures(const std::string& path) {
    const auto field = numberField(path);
    if (!field || isFile(path)) return {};
    const auto first = firstNumber(path, *field);
    std::vector<std::string> names;
    if (!first) return names;
    // The last number as ffmpeg's image2 finds it: steps of 1, 2, 4, ... past
    // the last one found while the name stepped to is a file, so it may step
    // over a gap. Every file from the first to the last may be read.
    uint64_t last = *first;
    for (;;) {
        uint64_t step = 0;
        for (uint64_t next = 1; next < (uint64_t{1} << 30); next *= 2) {
            if (!isFile(sequenceName(path, *field, last + next))) break;
            step = next;
        }
        if (step == 0) break;
        last += step;
    }
    for (uint64_t number = *first; number <= last; ++number)
        if (std::string name = sequenceName(path, *field, number); isFile(name))
            names.push_back(std::move(name));
    return names;
}

std::string localSourcePath(const std::string& path) {
    if (path.empty()) return {};
    if (!isFile(path) && firstSequencePicture(path).empty()) return {};
    // FFmpeg reads "name:" at the start of a path as a protocol (http:,
    // pipe:, concat:, ...); an absolute path starts with '/', which no
    // protocol name holds, so it always means the file.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string() : absolute.string();
}
