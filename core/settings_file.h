#pragma once
// A settings file: every setting that decides the bytes of a conversion, as a
// small line-oriented text the window and the command line both read and write.
//
//   # Glyphex settings
//   glyphex-settings = 1
//   source = clip.mp4
//   width = 128
//   rule = MHBH-LURD-L-N
//
// One "key = value" a line; '#' or ';' starts a comment line; blank lines are
// skipped. The first key must be glyphex-settings with the format's version.
// Keys are the command line's flags without "--" where one exists. Unknown
// keys are skipped, so an older build reads a newer build's file of the same
// version, and named to the caller with the nearest known key, so a typo does
// not pass unseen. Values run to the end of the line with their outer blanks
// trimmed.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/window_settings.h"
#include "types/problem.h"

inline constexpr int kSettingsFileVersion = 1;
// The most a settings file may hold: a few hundred bytes of settings, with
// room for comments; more is no settings file.
inline constexpr size_t kSettingsFileLimit = size_t{1} << 20;

enum class SettingsFileError {
    None,
    Unreadable,  // the file cannot be opened or read
    NotAFile,    // a folder, device, pipe or socket: reading it could block or never end
    TooLarge,    // more than kSettingsFileLimit bytes
    NotOurs,     // it does not start with glyphex-settings
    Newer,       // written by a newer format version
    Damaged,     // a line or a value that cannot be read
    Unwritable,  // the file cannot be written, or a path holds a line break
};

// A key the reader does not know, skipped.
struct SkippedKey {
    int line = 0;
    std::string key;
    std::string nearest;  // the known key it most likely meant; empty when none is near
};

struct SettingsFileOutcome {
    SettingsFileError error = SettingsFileError::None;
    int line = 0;        // the line at fault, for Damaged; 0 otherwise
    int version = 0;     // the file's version, for Newer
    std::string reason;  // what is wrong with that line, or why the file cannot be written
    std::optional<Problem> problem;   // why writing the file failed, where the system said
    std::vector<SkippedKey> skipped;  // of a file taken
};

// The file's text for the record's settings. The time range is written as the
// time fields show it, in seconds.
std::string settingsFileText(const WindowSettings& s);

// Reads text into s: all or nothing, so a refused file changes nothing. A
// value outside the range its field takes is refused, naming its line. A key
// the file leaves out keeps what s holds (the front end's default). Time range
// and crop apply to the source as probed in s (the caller probes first).
// keys, when given, gets the keys the file set.
SettingsFileOutcome applySettingsFileText(const std::string& text, WindowSettings& s,
                                          std::vector<std::string>* keys = nullptr);

// The same through a regular file of at most kSettingsFileLimit bytes; path
// is UTF-8.
SettingsFileOutcome readSettingsFile(const std::string& path, WindowSettings& s,
                                     std::vector<std::string>* keys = nullptr);
// A path the settings file at file names, as the program opens it: a
// relative one is taken from the file's folder.
std::string pathBesideSettings(const std::string& file, const std::string& named);
// Whether path (as the program opens it) leads out of the folder of the
// settings file at file once links and dots are resolved: an absolute path
// elsewhere, ".." out of it, a link out of it. Such an output may only be
// made new, unless the user names it: a shared file cannot replace theirs.
bool outOfSettingsFolder(const std::string& file, const std::string& path);
// The name a run of the output type to path would write that is there
// already (for numbered pictures, one of the set's), if any.
std::optional<std::string> takenOutputName(const std::string& path, const std::string& type);
// The output path a settings file at file keeps for path: relative to the
// file's folder when it lies in it, so the two move together; else in full.
std::string outputPathToSave(const std::string& file, const std::string& path);

// Written through a temporary file renamed over path; never over the source
// or the output the settings name. cancel, when set, ends a wait for a named
// pipe's reader.
SettingsFileOutcome writeSettingsFile(const std::string& path, const WindowSettings& s,
                                      const std::atomic<bool>* cancel = nullptr);
