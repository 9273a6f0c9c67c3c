/*
 * Writes window settings as "key = value" text and reads them back, with the schema rows doing the
 * conversion in both directions. Reading goes from a size-limited file to lines, then to a copy of
 * the settings that is settled as a whole and replaces the caller's only on success. Relative
 * paths are taken against the settings file's folder, and the path helpers here keep reading,
 * saving and the check for leaving that folder in step. Failures come back as an outcome with an
 * error kind and, where it helps, a line and a reason.
 */
#include "core/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "core/nearest_name.h"
#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "core/settings_schema.h"
#include "core/settings_text.h"
#include "encode/output_writer.h"
#include "encode/run_files.h"
#include "encode/staged_file.h"
#include "imaging/binarise.h"
#include "types/ascii_case.h"
#include "types/rate.h"

namespace fs = std::filesystem;

namespace {

SettingsFileOutcome refused(SettingsFileError error, int line, int version, std::string reason) {
    SettingsFileOutcome outcome;
    outcome.error = error;
    outcome.line = line;
    outcome.version = version;
    outcome.reason = std::move(reason);
    return outcome;
}

// Must be the first key in a file; anything else there marks the file as not one of these.
constexpr const char* kFormatKey = "glyphex-settings";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Lines end in LF, CR LF or a lone CR; a UTF-8 byte-order mark is no content.
std::vector<std::string> linesOf(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(std::move(line));
            line.clear();
            // CR LF counts as one break, so reported line numbers match an editor's.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no break; text ending in a break gains no extra empty line.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// The pane fit boxes follow the fit modes, as a click on them would leave them.
void showPaneFits(WindowSettings& s) {
    s.autoFitInput = s.inputFit == FitMode::AutoFit;
    s.fillInput = s.inputFit == FitMode::Fill;
    s.autoFitOutput = s.outputFit == FitMode::AutoFit;
    s.fillOutput = s.outputFit == FitMode::Fill;
}

// Built once from the schema, as the candidates for suggesting a name near an unknown key.
const std::vector<std::string>& knownKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const SettingRow& row : settingsSchema()) k.emplace_back(row.key);
        return k;
    }();
    return keys;
}

}  // namespace

std::string settingsFileText(const WindowSettings& s) {
    std::ostringstream out;
    out << "# Glyphex settings: one \"key = value\" a line, keys as glyphex-cli's flags.\n"
        << kFormatKey << " = " << kSettingsFileVersion << "\n";
    for (const SettingRow& row : settingsSchema()) out << row.key << " = " << row.get(s) << "\n";
    return out.str();
}

SettingsFileOutcome applySettingsFileText(const std::string& text, WindowSettings& s,
                                          std::vector<std::string>* keys) {
    // All edits go to this copy, so a refusal at any line leaves the caller's settings and keys as
    // they were.
    WindowSettings next = s;
    std::vector<std::string> seen;
    std::vector<SkippedKey> skipped;
    bool versionSeen = false;
    // Doubles as the flag that gray was given and as the line to blame, since its range can be
    // checked only after the whole file is read; 0 means not given.
    int grayLine = 0;
    bool thresholdSeen = false;
    const std::vector<std::string> lines = linesOf(text);
    for (size_t index = 0; index < lines.size(); ++index) {
        const int line = static_cast<int>(index) + 1;
        const std::string content = trimmed(lines[index]);
        if (content.empty() || content[0] == '#' || content[0] == ';') continue;
        // A NUL would end the value early for whoever reads it as C text.
        if (content.find('\0') != std::string::npos)
            return refused(SettingsFileError::Damaged, line, 0, "holds a NUL byte");
        // Splits at the first equals sign, so a value may hold more of them: "a = b = c" gives key
        // "a" and value "b = c".
        const auto eq = content.find('=');
        const std::string key = eq == std::string::npos ? content : trimmed(content.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trimmed(content.substr(eq + 1));
        if (!versionSeen) {
            if (key != kFormatKey || eq == std::string::npos)
                return refused(SettingsFileError::NotOurs, 0, 0, {});
            char* end = nullptr;
            // An empty value leaves end null, which the next test refuses along with trailing
            // text, NaN, numbers below 1 and fractions such as 1.5.
            const double version = value.empty() ? 0 : cNumber(value.c_str(), &end);
            if (!end || *end != '\0' || !(version >= 1) || version != std::floor(version))
                return refused(SettingsFileError::Damaged, line, 0, "expects a version number");
            // The cap keeps the conversion to int in range when the file states a huge version.
            if (version > kSettingsFileVersion)
                return refused(SettingsFileError::Newer, 0,
                               version > 1e9 ? 1000000000 : static_cast<int>(version), {});
            versionSeen = true;
            continue;
        }
        if (eq == std::string::npos || key.empty())
            return refused(SettingsFileError::Damaged, line, 0, "expects key = value");
        const SettingRow* row = findSetting(key);
        if (!row) {
            // A later build's key, an earlier one's, or a typo.
            skipped.push_back({line, key, nearestName(key, knownKeys())});
            // Unknown keys don't fail the file; they are reported in the outcome with the nearest
            // known name.
            continue;
        }
        if (auto refusal = row->set(next, value))
            return refused(SettingsFileError::Damaged, line, 0, key + " " + *refusal);
        // A key given twice is set twice and listed twice.
        seen.push_back(key);
        if (key == "gray") grayLine = line;
        if (key == "threshold") thresholdSeen = true;
    }
    if (!versionSeen) return refused(SettingsFileError::NotOurs, 0, 0, {});

    // The gray level's range is its algorithm's.
    const Algorithm& info = algorithmOf(next.algorithm);
    // Both levels are saved here because selecting the algorithm below puts its starting levels in
    // their place.
    const double gray = next.params.grayLevel;
    const double threshold = next.params.threshold;
    // The levels as a typed level settles: the algorithm's start first, then
    // the file's levels through the sliders.
    selectAlgorithm(next);
    if (thresholdSeen) next.params.threshold = threshold;
    if (grayLine != 0) {
        // A scale of 0 means the algorithm has no gray range to check against, and also keeps the
        // divisions below from dividing by zero.
        if (info.grayScale != 0) {
            const double low = double(kGraySliderMin) / info.grayScale / 10;
            const double high = double(kGraySliderMax) / info.grayScale / 10;
            // Written as a negated "inside" test so that NaN is refused too.
            if (!(gray >= low && gray <= high))
                return refused(SettingsFileError::Damaged, grayLine, 0,
                               "gray must lie within " + shortestText(low) + ".." +
                                   shortestText(high) + " for algorithm " + info.name + ", got " +
                                   shortestText(gray));
        }
        next.params.grayLevel = gray;
    }
    settleLevels(next);
    clampOutputEdits(next);
    // The crop is held to the frame only when there is one to hold it to.
    if (next.sourceWidth > 0 && next.sourceHeight > 0) clampRangeEdits(next);
    // A missing source rate is filled in before the time range is settled, so that step sees the
    // final rate.
    if (next.sourceRate == 0 && usableRate(next.probedRate)) next.sourceRate = next.probedRate;
    if (usableRate(next.probedRate)) settleTimeRange(next);
    showPaneFits(next);
    // The commit point: nothing after it can refuse.
    s = std::move(next);
    if (keys) *keys = std::move(seen);
    SettingsFileOutcome taken;
    taken.skipped = std::move(skipped);
    return taken;
}

SettingsFileOutcome readSettingsFile(const std::string& path, WindowSettings& s,
                                     std::vector<std::string>* keys) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refused(SettingsFileError::Unreadable, 0, 0, {});
    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    // Asks about the opened descriptor, not the path, so the answer holds for the very file being
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &status) != 0) return refused(SettingsFileError::Unreadable, 0, 0, {});
    if (!S_ISREG(status.st_mode)) return refused(SettingsFileError::NotAFile, 0, 0, {});
    // One byte past the limit tells a file too large, also one that grows.
    std::string text(kSettingsFileLimit + 1, '\0');
    size_t have = 0;
    // A read may return fewer bytes than asked for, so it repeats until the end of the file or a
    // full buffer; a read interrupted by a signal is retried.
    while (have < text.size()) {
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refused(SettingsFileError::Unreadable, 0, 0, {});
        have += static_cast<size_t>(n);
    }
    if (have > kSettingsFileLimit) return refused(SettingsFileError::TooLarge, 0, 0, {});
    // Drops the unused zero bytes, which the parser would otherwise refuse as NULs.
    text.resize(have);
    return applySettingsFileText(text, s, keys);
}

// With the file "sets/a.txt", "clip.mp4" becomes "sets/clip.mp4". Empty names, "-" and absolute
// paths pass through unchanged.
std::string pathBesideSettings(const std::string& file, const std::string& named) {
    if (named.empty() || named == "-" || fs::path(named).is_absolute()) return named;
    const fs::path folder = fs::path(file).parent_path();
    return folder.empty() ? named : (folder / named).string();
}

namespace {

// The settings file's own folder, links and dots resolved.
fs::path settingsFolder(const std::string& file) {
    const fs::path folder = fs::absolute(file).parent_path();
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(folder, ec);
    // If resolving fails, the folder is still tidied by its text alone, with links left as they
    // are.
    return ec ? folder.lexically_normal() : resolved;
}

// Compares whole path components, so "/a/bc" is not within "/a/b". A trailing slash on the folder
// yields an empty last component, which ends the comparison. The folder itself does not count as
// within.
bool within(const fs::path& folder, const fs::path& path) {
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end() && !f->empty(); ++f, ++p)
        if (p == path.end() || *f != *p) return false;
    return p != path.end();
}

}  // namespace

// Both sides are resolved first, so a link inside the folder that leads elsewhere counts as
// outside.
bool outOfSettingsFolder(const std::string& file, const std::string& path) {
    return !within(settingsFolder(file), fs::path(resolvedTarget(path)));
}

std::optional<std::string> takenOutputName(const std::string& path, const std::string& type) {
    struct stat st {};
    // lstat doesn't follow links, so a link counts as taken even when its target is missing.
    if (::lstat(path.c_str(), &st) == 0 || writtenDirectly(path)) return path;
    // Picture output may be a numbered set, so the plain path can be free while members exist; the
    // first one found is reported.
    if (writesPictureFiles(type))
        if (const auto set = numberedSetMembers(path, lowerAscii(type)); !set.empty())
            return set.front();
    return std::nullopt;
}

// Chooses a form that reading resolves to the same place: relative inside the settings folder, so
// the two can move together, and absolute outside it.
std::string outputPathToSave(const std::string& file, const std::string& path) {
    if (path.empty() || path == "-") return path;
    const fs::path full = fs::absolute(path).lexically_normal();
    if (outOfSettingsFolder(file, path)) return full.string();
    // As the path was given where it stays inside, else as it resolves.
    const fs::path given =
        full.lexically_relative(fs::absolute(file).parent_path().lexically_normal());
    // For a settings file "/w/s.txt", "/w/out/a.h" is saved as "out/a.h". A leading ".." means the
    // path as written leaves the folder although its target lies inside, so the resolved form
    // below is used.
    if (!given.empty() && *given.begin() != "..") return given.string();
    return fs::path(resolvedTarget(path)).lexically_relative(settingsFolder(file)).string();
}

// The checks come before any writing, so a refused save leaves an existing settings file
// untouched.
SettingsFileOutcome writeSettingsFile(const std::string& path, const WindowSettings& s,
                                      const std::atomic<bool>* cancel) {
    // A value runs to the end of its line: a line break in one cannot be kept.
    for (const std::string* value : {&s.sourcePath, &s.outputPath, &s.outputType, &s.cArray.name})
        if (value->find_first_of("\r\n") != std::string::npos)
            return refused(SettingsFileError::Unwritable, 0, 0,
                           "a path or name holds a line break");
    // A relative path in the file names a file beside it, as reading takes it.
    for (const std::string* named : {&s.sourcePath, &s.outputPath})
        if (!named->empty() && sameFile(path, pathBesideSettings(path, *named)))
            return refused(SettingsFileError::Unwritable, 0, 0,
                           named == &s.sourcePath ? "it is the source" : "it is the output");
    if (auto written = writeFileStaged(path, settingsFileText(s), cancel); !written) {
        SettingsFileOutcome outcome = refused(SettingsFileError::Unwritable, 0, 0, {});
        // Passes on the writer's own account of what failed, as the reason text is empty here.
        outcome.problem = written.problem();
        return outcome;
    }
    return {};
}
