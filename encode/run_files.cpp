/*
 * Collects the paths a run reads, writes or replaces as numbered sets, then looks for collisions
 * among them. Reads become device and inode as they are registered, while writes and sets stay
 * plain paths until checkRunFiles looks them up on disk, so everything must be registered before
 * that call. The check takes the single writes first, remembering each under a key, then holds the
 * set members found on disk against those keys and the reads. It stops at the first clash and
 * changes nothing on disk.
 */
#include "encode/run_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "encode/output_writer.h"
#include "encode/picture_files.h"
#include "encode/staged_file.h"

namespace fs = std::filesystem;

namespace {

// Inode numbers are unique only within one file system, so the device belongs to the comparison.
struct Identity {
    uint64_t device = 0, inode = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link and its target give one identity, as do two hard
    // links. Any failure gives none, not only a missing file.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// The name a file not there yet will have once links and dots are resolved.
std::string futureName(const std::string& path) {
    std::error_code ec;
    // throughLinks goes first because weakly_canonical takes a dangling link for a missing name
    // and would keep the link's own name instead of its target's. In /w, "a/../new.c" becomes
    // /w/new.c.
    const fs::path name = fs::weakly_canonical(fs::absolute(throughLinks(path)), ec);
    return ec ? fs::absolute(path).lexically_normal().string() : name.string();
}

// The folder a numbered set lies in, resolved.
std::string setFolder(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    // A bare name such as "a.png" has an empty parent, which stands for the current folder.
    return futureName(folder.empty() ? "." : folder.string());
}

// Whether a written file that is not there yet would be one of the set.
bool namesSetMember(const std::string& path, const RunFiles::Set& set) {
    const fs::path resolved(futureName(path));
    return resolved.parent_path().string() == setFolder(set.path) &&
           numberedPictureOf(set.path, resolved.filename().string(), set.extension).has_value();
}

std::string firstLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line(512, '\0');
    in.read(line.data(), static_cast<std::streamsize>(line.size()));
    // A shorter or unreadable file leaves fewer bytes or none. A first line over 512 bytes comes
    // back cut, so a mark beyond that is not seen.
    line.resize(static_cast<size_t>(in.gcount()));
    return line.substr(0, line.find('\n'));
}

}  // namespace

void RunFiles::reads(const std::string& path, FileRole role) {
    if (const auto id = identityOf(path)) reads_.push_back({path, role, id->device, id->inode});
}

void RunFiles::readsDescriptor(int fd, const std::string& name, FileRole role) {
    struct stat st {};
    // The identity comes from the descriptor; name serves only to report a clash. Pipes and
    // terminals hold no file a write could replace.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        reads_.push_back(
            {name, role, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
}

void RunFiles::writes(const std::string& path, FileRole role, bool oursOnly) {
    writes_.push_back({path, role, oursOnly});
}

void RunFiles::writesNumberedSet(const std::string& path, const std::string& extension) {
    sets_.push_back({path, extension});
}

void RunFiles::take(const RunFiles& other) {
    reads_.insert(reads_.end(), other.reads_.begin(), other.reads_.end());
    writes_.insert(writes_.end(), other.writes_.begin(), other.writes_.end());
    sets_.insert(sets_.end(), other.sets_.begin(), other.sets_.end());
}

std::vector<std::string> numberedSetMembers(const std::string& path, const std::string& extension) {
    std::vector<std::string> members;
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    // The error_code forms keep a missing folder from throwing: it gives an empty list, and an
    // error midway ends the list with what was found so far.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (numberedPictureOf(path, name, extension))
            members.push_back(folder.empty() ? name : (folder / name).string());
    }
    return members;
}

bool writtenByUs(const std::string& path) {
    const std::string line = firstLine(path);
    // An empty or unreadable file gives an empty line and so counts as not ours.
    if (line.rfind("/*", 0) != 0) return false;
    // The named C arrays, LVGL's images and streams say so at the end of
    // their first line, a player's sketch at the end of its first sentence.
    if (line.find("written by Glyphex") != std::string::npos ||
        line.find("Written by Glyphex") != std::string::npos)
        return true;
    // The decoder names itself, as this build writes it and as earlier ones did.
    const std::string decoder(kGlyphexStreamHeader);
    return line == decoder.substr(0, decoder.find('\n')) ||
           line.rfind("/* glyphex_stream.h: ", 0) == 0;
}

namespace {

Problem clash(ProblemCode code, const std::string& path, FileRole role,
              const std::string& otherPath = {}, FileRole otherRole = FileRole::Output) {
    Problem p(code, path);
    p.role = role;
    p.where = otherPath;
    p.otherRole = otherRole;
    return p;
}

}  // namespace

Result<void> checkRunFiles(const RunFiles& files, bool replaceAny) {
    using C = ProblemCode;
    // Each file read by its identity; a sequence may hold thousands.
    std::map<std::pair<uint64_t, uint64_t>, const RunFiles::Read*> read;
    // try_emplace keeps the first read of a file, so a clash names the path registered first.
    for (const RunFiles::Read& r : files.readFiles()) read.try_emplace({r.device, r.inode}, &r);
    const auto readBy = [&read](const Identity& id) -> const RunFiles::Read* {
        const auto found = read.find({id.device, id.inode});
        return found == read.end() ? nullptr : found->second;
    };
    // One key a file: its identity when it is there, else the name it will have.
    std::map<std::string, std::pair<std::string, FileRole>> seen;
    const auto keyOf = [](const std::string& path, const std::optional<Identity>& id) {
        // Device 5, inode 77 gives "i5:77". The leading letter keeps identities apart from names,
        // and the colon keeps 1:23 apart from 12:3.
        return id ? "i" + std::to_string(id->device) + ":" + std::to_string(id->inode)
                  : "n" + futureName(path);
    };

    for (const RunFiles::Write& w : files.writtenFiles()) {
        struct stat st {};
        // Other failures pass on: the file then has no identity and is compared by name.
        if (::stat(w.path.c_str(), &st) != 0 && errno == ELOOP)
            return clash(C::ClashLinkLoop, w.path, w.role);
        const auto id = identityOf(w.path);
        if (id)
            if (const RunFiles::Read* r = readBy(*id))
                return clash(C::ClashIsRead, w.path, w.role, r->path, r->role);
        // On a repeat the map keeps the earlier write, which the problem reports as the other
        // file.
        const auto [at, fresh] = seen.try_emplace(keyOf(w.path, id), w.path, w.role);
        if (!fresh)
            return clash(C::ClashWrittenTwice, w.path, w.role, at->second.first,
                         at->second.second);
        // Only a file not there yet needs comparing by name; one that exists is met by identity
        // among the set's members below.
        for (const RunFiles::Set& set : files.sets())
            if (!id && namesSetMember(w.path, set))
                return clash(C::ClashWrittenTwice, w.path, w.role, w.path,
                             FileRole::NumberedPicture);
        // A valid id means the stat above filled st. Missing files and devices pass, as there is
        // no earlier content to protect.
        if (w.oursOnly && !replaceAny && id && S_ISREG(st.st_mode) && !writtenByUs(w.path))
            return clash(C::ClashNotOurs, w.path, w.role);
    }
    for (const RunFiles::Set& set : files.sets()) {
        for (const std::string& member : numberedSetMembers(set.path, set.extension)) {
            struct stat st {};
            if (::stat(member.c_str(), &st) != 0 && errno == ELOOP)
                return clash(C::ClashLinkLoop, member, FileRole::NumberedPicture);
            const auto id = identityOf(member);
            // A dangling link, or a member gone since the listing, has no identity to compare.
            if (!id) continue;
            if (const RunFiles::Read* r = readBy(*id))
                return clash(C::ClashIsRead, member, FileRole::NumberedPicture, r->path, r->role);
            // Here the single write is the subject and the set's member the other file, the
            // reverse of the read clash above.
            if (const auto other = seen.find(keyOf(member, id)); other != seen.end())
                return clash(C::ClashWrittenTwice, other->second.first, other->second.second,
                             member, FileRole::NumberedPicture);
        }
    }
    return {};
}

