// Streams whose picture size changes part way: each frame comes out at its
// own size with its own pixels, as a player shows it, from either decoder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/capture/capture_reader.h"
#include "source/ffmpeg_reader.h"
#include "source/shown_capture.h"
#include "tests/source/source_fixtures.h"
#include "tests/support/encoded_clip.h"

namespace {

using fixtures::TempDir;

std::vector<cv::Mat> readAll(SourceReader& reader) {
    std::vector<cv::Mat> all;
    cv::Mat frame;
    double ms = 0;
    while (reader.read(frame, ms)) all.push_back(frame.clone());
    return all;
}

std::unique_ptr<SourceReader> shownCaptureOf(const std::string& path) {
    auto capture = std::make_unique<CaptureReader>();
    if (!capture->open(path)) return nullptr;
    return shownCapture(std::move(capture), path);
}

constexpr int kFramesEach = 12;

bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// The joined stream's frames are its parts' frames, each part read alone, in
// their sizes: with the decoder's size (of a later part) the frames after a
// change come out at the wrong size or with the other part's rows in them. A
// part's last frame may be lost at a join (the transport stream's last packet
// is cut off by the next part's, and ffmpeg loses it too), never the last
// part's.
TEST(SizeChange, EachFrameIsReadAtItsOwnSizeByEitherDecoder) {
    struct Case {
        const char* name;
        std::vector<fixture::EncodedClip> parts;
    };
    const Case cases[] = {
        {"joined.h264",
         {{"libx264", "yuv420p", {320, 240}, 2},
          {"libx264", "yuv420p", {64, 32}, 2},
          {"libx264", "yuv420p", {320, 240}, 2}}},
        {"joined.ts", {{"mpeg2video", "yuv420p", {320, 240}, 0}, {"mpeg2video", "yuv420p", {48, 32}, 0}}},
    };
    TempDir dir;
    int written = 0;
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        if (!fixture::writeJoinedClip(path, c.parts, kFramesEach, 25)) continue;
        ++written;
        std::vector<std::vector<cv::Mat>> parts;
        for (size_t i = 0; i < c.parts.size(); ++i) {
            FfmpegReader part;
            ASSERT_TRUE(part.open(fixture::partPath(path, i))) << c.name << " part " << i;
            parts.push_back(readAll(part));
            ASSERT_EQ(parts.back().size(), size_t(kFramesEach)) << c.name << " part " << i;
            for (const cv::Mat& f : parts.back())
                ASSERT_EQ(f.size(), c.parts[i].size) << c.name << " part " << i;
        }
        FfmpegReader direct;
        ASSERT_TRUE(direct.open(path)) << c.name;
        const std::unique_ptr<SourceReader> capture = shownCaptureOf(path);
        ASSERT_TRUE(capture) << c.name;
        for (SourceReader* reader : {static_cast<SourceReader*>(&direct), capture.get()}) {
            const std::string what =
                std::string(c.name) + (reader == &direct ? ", direct" : ", capture");
            const std::vector<cv::Mat> got = readAll(*reader);
            size_t at = 0;
            for (size_t i = 0; i < parts.size(); ++i) {
                size_t matched = 0;
                while (at < got.size() && matched < parts[i].size() &&
                       same(got[at], parts[i][matched])) {
                    ++at;
                    ++matched;
                }
                const size_t least = i + 1 == parts.size() ? parts[i].size() : parts[i].size() - 1;
                EXPECT_GE(matched, least) << what << ": part " << i << " parts at frame " << at;
            }
            EXPECT_EQ(at, got.size()) << what << ": frames past the parts";
        }
    }
    if (written == 0) GTEST_SKIP() << "no libx264 or mpeg2video encoder here";
}

}  // namespace
