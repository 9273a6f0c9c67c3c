// The capture module's entries (see source/capture_module.h): the only symbols
// the module exports.
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <type_traits>

#include "source/capture/capture_reader.h"
#include "source/capture_module.h"

extern "C" __attribute__((visibility("default"))) SourceReader* glyphex_capture_open_v3(
    const char* path) {
    // Nothing may leave the module as an exception: the caller is C to it.
    try {
        if (!path) return nullptr;
        auto reader = std::make_unique<CaptureReader>();
        // On success ownership passes to the caller; on failure the unique_ptr still holds the
        // reader and destroys it.
        return reader->open(path) ? reader.release() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// The loader casts a bare symbol address to this type, which no compiler can check there, so a
// changed signature has to stop the build here.
static_assert(std::is_same_v<decltype(&glyphex_capture_open_v3), CaptureOpenFunction>);

namespace {

bool pictureReadable(const char* path) {
    try {
        return path && cv::haveImageReader(path);
    } catch (...) {
        return false;
    }
}

bool readPicture(const char* path, int flags, cv::Mat* into) {
    if (!into) return false;
    try {
        *into = path ? cv::imread(path, flags) : cv::Mat();
        return !into->empty();
    } catch (...) {
        // A throw may come after into was assigned; releasing it keeps false and an empty picture
        // together.
        into->release();
        return false;
    }
}

bool writePicture(const char* path, const cv::Mat* picture) {
    try {
        // cv::imwrite throws for an extension it has no encoder for, which the catch turns into
        // false.
        return path && picture && !picture->empty() && cv::imwrite(path, *picture);
    } catch (...) {
        return false;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const PictureFunctions* glyphex_pictures_v1() {
    // Static, so the returned pointer outlives the call. The order must follow PictureFunctions'
    // fields: readable, read, write.
    static const PictureFunctions functions{pictureReadable, readPicture, writePicture};
    return &functions;
}

static_assert(std::is_same_v<decltype(&glyphex_pictures_v1), PictureEntryFunction>);
