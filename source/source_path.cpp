#include "source/source_path.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

std::string localSourcePath(const std::string& path) {
    if (path.empty()) return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) return {};
    // FFmpeg reads "name:" at the start of a path as a protocol (http:,
    // pipe:, concat:, ...); an absolute path starts with '/', which no
    // protocol name holds, so it always means the file.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string() : absolute.string();
}
