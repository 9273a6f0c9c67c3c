#include "core/source_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "core/source_settings.h"
#include "source/picture_size.h"
#include "source/source_capture.h"
#include "source/source_path.h"

namespace {

SourceRefusal kindRefusal(const struct stat& st) {
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return SourceRefusal::None;
    if (S_ISFIFO(st.st_mode)) return SourceRefusal::NamedPipe;
    if (S_ISDIR(st.st_mode)) return SourceRefusal::Folder;
    if (S_ISCHR(st.st_mode)) return SourceRefusal::CharacterDevice;
    if (S_ISSOCK(st.st_mode)) return SourceRefusal::Socket;
    return SourceRefusal::NotRegular;
}

// FFmpeg gives the codec tag as four characters packed in a number; anything
// but letters, digits and spaces is no name to print.
std::string fourccText(double property) {
    if (!(property > 0 && property < 4294967296.0)) return "";
    const auto code = static_cast<uint32_t>(property);
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<char>((code >> (8 * i)) & 0xFF);
        const bool printable = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                               (c >= 'a' && c <= 'z') || c == ' ' || c == '_';
        if (!printable) return "";
        text += c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

SourceCheck sourceKindCheck(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT && firstSequencePicture(path).empty())
            return {SourceRefusal::NotThere, {}};
    } else if (const SourceRefusal kind = kindRefusal(st); kind != SourceRefusal::None) {
        return {kind, std::nullopt};
    }
    // Before anything decodes it: a picture of hundreds of megapixels takes
    // minutes and gigabytes.
    if (Result<void> size = checkPictureSize(path); !size)
        return {SourceRefusal::TooLarge, size.problem()};
    return {};
}

SourceCheck checkSource(const std::string& path, WindowSettings* probed, ProbeFacts* facts,
                        bool kindChecked) {
    if (!kindChecked)
        if (SourceCheck kind = sourceKindCheck(path); !kind.ok()) return kind;
    if (probed || facts) {
        // The size was checked with the kind, here or by the caller.
        std::optional<SourceProbe> probe = readSizeCheckedSource(path);
        if (!probe) return {SourceRefusal::Unopenable, {}};
        if (probed) {
            applyProbe(*probed, *probe);
            probed->sourcePath = path;
        }
        if (facts) {
            facts->codec = fourccText(probe->fourcc);
            // A picture reader takes a file only by its signature: a clip never passes.
            facts->still = probe->frameCount <= 1 && pictureReadable(path);
            facts->probe = std::move(*probe);
        }
        // A still's alpha and kind are read through the module: without it a
        // transparent picture would come out in the colours its transparent
        // pixels store, and the figures could be wrong. Asked only with the
        // probe: a process that failed to load the module once knows it for
        // good, and the window's later sources may not need it.
        if (captureModuleMissing()) return {SourceRefusal::NoCaptureModule, {}};
    } else if (!sourceOpens(path)) {
        return {SourceRefusal::Unopenable, {}};
    }
    return {};
}

const CaptureModule* captureModuleMissing() {
    const CaptureModule* module = captureModuleIfLookedUp();
    return module && !module->loaded ? module : nullptr;
}
