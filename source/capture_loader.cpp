#include "source/capture_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <system_error>

#include "source/capture_module.h"
#include "source/shown_capture.h"

namespace {

namespace fs = std::filesystem;

// The files the module is looked for in, in order. Only beside the running
// program as /proc/self/exe names it: never the current directory, a path
// from the environment or one from the input. Every name is absolute, since
// dlopen would search LD_LIBRARY_PATH for a bare one. Two places:
// - the installed layout: GLYPHEX_CAPTURE_FROM_BINDIR is the way from the
//   installed program's folder to the module's (../lib/glyphex), which
//   cmake --install keeps, wherever the prefix;
// - the build tree's module folder, for a program that lies inside the build
//   tree it was built in: its programs sit at several depths (cli/, tests/,
//   tests/ui/), so the folder is found from the tree's root.
std::vector<fs::path> moduleFiles() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute()) return {};
    std::vector<fs::path> files{
        (program.parent_path() / GLYPHEX_CAPTURE_FROM_BINDIR / GLYPHEX_CAPTURE_FILE)
            .lexically_normal()};
    const fs::path root = fs::weakly_canonical(GLYPHEX_BUILD_ROOT, error);
    if (error) return files;
    const fs::path inside = program.lexically_relative(root);
    if (!inside.empty() && *inside.begin() != "..") {
        const fs::path built =
            (root / GLYPHEX_CAPTURE_BUILD_DIR / GLYPHEX_CAPTURE_FILE).lexically_normal();
        if (built != files.front()) files.push_back(built);
    }
    return files;
}

struct Loader {
    CaptureModule module;
    CaptureOpenFunction open = nullptr;
    const PictureFunctions* pictures = nullptr;
};

Loader& loader() {
    static Loader l;
    return l;
}

std::once_flag loadOnce;
std::atomic<bool> lookedUp{false};

void load(Loader& l) {
    l.module.problem = CaptureModule::Problem::Missing;
    for (const fs::path& file : moduleFiles()) {
        l.module.lookedFor.push_back(file.string());
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            l.module.problem = CaptureModule::Problem::Missing;
            l.module.detail.clear();
            continue;
        }
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            l.module.problem = CaptureModule::Problem::Unloadable;
            l.module.detail = why ? why : "";
            continue;
        }
        void* entry = ::dlsym(handle, kCaptureEntryName);
        void* pictureEntry = ::dlsym(handle, kPictureEntryName);
        const PictureFunctions* pictures =
            pictureEntry ? reinterpret_cast<PictureEntryFunction>(pictureEntry)() : nullptr;
        if (!entry || !pictures) {
            l.module.problem = CaptureModule::Problem::NoEntry;
            l.module.detail = entry ? kPictureEntryName : kCaptureEntryName;
            ::dlclose(handle);
            continue;
        }
        // Never closed: the readers it makes may live as long as the process.
        l.open = reinterpret_cast<CaptureOpenFunction>(entry);
        l.pictures = pictures;
        l.module.loaded = true;
        l.module.path = file.string();
        l.module.problem = CaptureModule::Problem::None;
        l.module.detail.clear();
        return;
    }
}

}  // namespace

const CaptureModule& captureModule() {
    std::call_once(loadOnce, [] {
        load(loader());
        lookedUp.store(true, std::memory_order_release);
    });
    return loader().module;
}

const CaptureModule* captureModuleIfLookedUp() {
    return lookedUp.load(std::memory_order_acquire) ? &loader().module : nullptr;
}

std::unique_ptr<SourceReader> openCapture(const std::string& path) {
    captureModule();
    const Loader& l = loader();
    if (!l.open) return nullptr;
    return shownCapture(std::unique_ptr<SourceReader>(l.open(path.c_str())), path);
}

namespace {

// A video container by its first bytes. No picture reader takes one, and
// asking OpenCV's loads the capture module, a tenth of a second and some 35 MB
// a one-frame clip would pay for nothing. ISO media boxes are held to video
// brands: AVIF and HEIF pictures begin with the same box.
bool videoContainer(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof head)) return false;
    const auto at = [&head](size_t offset, std::string_view bytes) {
        return std::string_view(head + offset, bytes.size()) == bytes;
    };
    if (at(0, "\x1a\x45\xdf\xa3")) return true;  // Matroska, WebM
    if (at(0, "RIFF") && at(8, "AVI ")) return true;
    if (!at(4, "ftyp")) return false;
    for (const std::string_view brand : {"isom", "iso2", "iso4", "iso5", "iso6", "mp41", "mp42",
                                         "avc1", "M4V ", "qt  ", "3gp4", "3gp5", "3gp6", "3g2a"})
        if (at(8, brand)) return true;
    return false;
}

}  // namespace

bool pictureReadable(const std::string& path) {
    if (videoContainer(path)) return false;
    captureModule();
    const PictureFunctions* f = loader().pictures;
    return f && f->readable(path.c_str());
}

cv::Mat readPicture(const std::string& path, int flags) {
    captureModule();
    cv::Mat picture;
    const PictureFunctions* f = loader().pictures;
    if (f) f->read(path.c_str(), flags, &picture);
    return picture;
}

bool writePicture(const std::string& path, const cv::Mat& picture) {
    captureModule();
    const PictureFunctions* f = loader().pictures;
    return f && f->write(path.c_str(), &picture);
}
