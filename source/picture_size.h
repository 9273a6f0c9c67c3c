#pragma once
// A source's picture size as its file declares it, read before anything is
// decoded, and the limit on it: a picture of hundreds of megapixels takes
// gigabytes and minutes to decode (and to composite, and to scale) where a
// panel needs a few thousand pixels.
#include <cstdint>
#include <optional>
#include <string>

#include "types/problem.h"

// ImageMagick's default policy holds pictures to the same.
constexpr uint64_t kMaxSourcePixels = 100'000'000;

struct DeclaredSize {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t pixels() const { return uint64_t(width) * height; }
};

// The size the file at path declares: a PNG's, JPEG's, GIF's, BMP's or
// WebP's header, else the stream header of its container (when the container
// states one without decoding a frame). Nothing when it declares none.
std::optional<DeclaredSize> declaredSize(const std::string& path);

// Done when path's declared size is within kMaxSourcePixels or unknown; else
// PictureTooLarge with its width, height and the limit.
Result<void> checkPictureSize(const std::string& path);
