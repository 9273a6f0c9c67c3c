// The probe and the Start check read with FFmpeg's libraries directly and
// must give what OpenCV's capture gave them: every figure, the first image
// byte for byte, and the same verdict on what opens; for a clip with a display
// matrix, turned as ffmpeg turns it (which the capture's own turning got
// wrong, so it is off). The capture stays the fallback for a source the direct
// reader refuses, loaded from the capture module, and gives the same again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "source/capture/capture_reader.h"
#include "source/capture_loader.h"
#include "source/capture_property.h"
#include "source/ffmpeg_reader.h"
#include "source/probe.h"
#include "source/source_capture.h"
#include "source/still_alpha.h"
#include "tests/source/source_fixtures.h"
#include "tests/support/encoded_clip.h"

namespace {

using fixtures::TempDir;

// What the capture reports, raw, right after opening and after the first read.
struct Reported {
    double width = 0, height = 0;                        // at opening
    double position = 0, readWidth = 0, readHeight = 0;  // after the first read
    double fourcc = 0;
};

// The probe as it was made with the capture itself, with the raw figures.
struct CaptureProbe {
    bool opens = false;
    std::optional<SourceProbe> probe;
    Reported reported;
};

CaptureProbe probeWithCapture(const std::string& path) {
    CaptureProbe result;
    cv::VideoCapture capture;
    result.opens = openSourceCapture(path, capture);
    if (!result.opens) return result;
    Reported& r = result.reported;
    r.width = capture.get(cv::CAP_PROP_FRAME_WIDTH);
    r.height = capture.get(cv::CAP_PROP_FRAME_HEIGHT);
    SourceProbe probe;
    if (!capture.read(probe.firstImage) || probe.firstImage.empty()) return result;
    r.position = capture.get(cv::CAP_PROP_POS_FRAMES);
    r.readWidth = capture.get(cv::CAP_PROP_FRAME_WIDTH);
    r.readHeight = capture.get(cv::CAP_PROP_FRAME_HEIGHT);
    r.fourcc = capture.get(cv::CAP_PROP_FOURCC);
    probe.rate = rateProperty(capture.get(cv::CAP_PROP_FPS));
    probe.firstFrame = firstFrameProperty(r.position);
    probe.frameCount = countProperty(capture.get(cv::CAP_PROP_FRAME_COUNT));
    probe.width = countProperty(r.readWidth);
    probe.height = countProperty(r.readHeight);
    probe.fourcc = r.fourcc;
    compositeStillAlpha(path, probe.frameCount, probe.firstImage);
    result.probe = probe;
    return result;
}

void expectSameProbe(const std::optional<SourceProbe>& got,
                     const std::optional<SourceProbe>& expected, const std::string& what) {
    ASSERT_EQ(got.has_value(), expected.has_value()) << what;
    if (!got) return;
    EXPECT_EQ(got->rate, expected->rate) << what;
    EXPECT_EQ(got->firstFrame, expected->firstFrame) << what;
    EXPECT_EQ(got->frameCount, expected->frameCount) << what;
    EXPECT_EQ(got->width, expected->width) << what;
    EXPECT_EQ(got->height, expected->height) << what;
    EXPECT_EQ(got->fourcc, expected->fourcc) << what;
    ASSERT_EQ(got->firstImage.size(), expected->firstImage.size()) << what;
    ASSERT_EQ(got->firstImage.type(), expected->firstImage.type()) << what;
    EXPECT_EQ(cv::norm(got->firstImage, expected->firstImage, cv::NORM_INF), 0) << what;
}

// A NaN the capture reports must come out as NaN too.
void expectSameValue(double got, double expected, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << what;
    } else {
        EXPECT_EQ(got, expected) << what;
    }
}

enum class Verdict { Probes, OpensWithoutFrame, Refused, AsTheCapture };

struct Case {
    std::string name;
    std::function<bool(const std::string&)> make;  // false: cannot be made here
    Verdict verdict;
    bool required = true;  // fail, rather than skip, when it cannot be made
    // How ffmpeg's autorotation turns the frames (a cv::RotateFlags); -1: not.
    int turn = -1;
};

// The capture's probe and figures, its frames as coded, turned as turn says.
void turnExpected(CaptureProbe& expected, int turn) {
    if (turn < 0) return;
    if (expected.probe) {
        cv::Mat turned;
        cv::rotate(expected.probe->firstImage, turned, turn);
        expected.probe->firstImage = turned;
    }
    if (turn == cv::ROTATE_180) return;
    if (expected.probe) std::swap(expected.probe->width, expected.probe->height);
    Reported& r = expected.reported;
    std::swap(r.width, r.height);
    std::swap(r.readWidth, r.readHeight);
}

bool writeTurned(const std::string& path, const fixture::EncodedClip& clip, double degrees) {
    const std::string plain = path + ".plain.avi";
    return fixture::writeEncodedClip(plain, clip, 6, 25) &&
           fixture::remuxTurned(plain, path, degrees);
}

std::string bytesOf(const std::string& path) { return fixture::readText(path); }

std::vector<Case> allCases(const TempDir& dir) {
    std::vector<Case> cases;
    // Every codec OpenCV's writer makes, at sizes whose coded size is larger.
    struct Writer {
        const char* fourcc;
        const char* extension;
    };
    for (const Writer w : {Writer{"MJPG", "avi"}, Writer{"mp4v", "mp4"}, Writer{"XVID", "avi"},
                           Writer{"FMP4", "avi"}, Writer{"avc1", "mp4"}, Writer{"H264", "mkv"},
                           Writer{"MP42", "avi"}}) {
        for (const cv::Size size : {cv::Size{641, 361}, cv::Size{642, 360}}) {
            const std::string fourcc = w.fourcc;
            cases.push_back({fourcc + "-" + std::to_string(size.width) + "x" +
                                 std::to_string(size.height) + "." + w.extension,
                             [fourcc, size](const std::string& path) {
                                 return fixture::writeMovingClip(path, fourcc.c_str(), 8, 25, size);
                             },
                             Verdict::Probes, fourcc == "MJPG"});
        }
    }
    // FFmpeg's own encoders: odd sizes, 4:2:2, 4:4:4, B-frames, raw video.
    struct Encoded {
        fixture::EncodedClip clip;
        const char* extension;
    };
    const Encoded encoded[] = {
        {{"mjpeg", "yuvj420p", {641, 361}, 0}, "avi"},
        {{"mjpeg", "yuvj422p", {640, 360}, 0}, "avi"},
        {{"mpeg4", "yuv420p", {642, 362}, 2}, "avi"},
        {{"mpeg4", "yuv420p", {642, 362}, 2}, "mp4"},
        {{"msmpeg4", "yuv420p", {320, 240}, 0}, "avi"},
        {{"libx264", "yuv420p", {642, 360}, 2}, "mp4"},
        {{"libx264", "yuv444p", {320, 240}, 2}, "mkv"},
        {{"ffv1", "yuv420p", {641, 361}, 0}, "mkv"},
        {{"rawvideo", "yuv420p", {641, 361}, 0}, "avi"},
    };
    for (const Encoded& e : encoded) {
        const fixture::EncodedClip clip = e.clip;
        cases.push_back({std::string(clip.encoder) + "-" + clip.pixelFormat + "-" +
                             std::to_string(clip.size.width) + "x" +
                             std::to_string(clip.size.height) + "." + e.extension,
                         [clip](const std::string& path) {
                             return fixture::writeEncodedClip(path, clip, 8, 25);
                         },
                         Verdict::Probes, std::string(clip.encoder) == "mjpeg"});
    }
    // Display matrices turned clockwise by degrees: a quarter turn swaps the
    // sides; 45 degrees leaves frames and sides as they are.
    struct Turned {
        double degrees;
        int turn;
    };
    for (const Turned t :
         {Turned{90, cv::ROTATE_90_CLOCKWISE}, Turned{-90, cv::ROTATE_90_COUNTERCLOCKWISE},
          Turned{180, cv::ROTATE_180}, Turned{45, -1}}) {
        for (const fixture::EncodedClip& clip :
             {fixture::EncodedClip{"mjpeg", "yuvj420p", {96, 64}, 0},
              fixture::EncodedClip{"mpeg4", "yuv420p", {642, 362}, 2}}) {
            const double degrees = t.degrees;
            cases.push_back({std::string("turned ") + std::to_string(int(degrees)) + " " +
                                 clip.encoder + ".mov",
                             [clip, degrees](const std::string& path) {
                                 return writeTurned(path, clip, degrees);
                             },
                             Verdict::Probes, true, t.turn});
        }
    }
    // Still pictures, one of them with transparency.
    for (const char* name : {"still.png", "still.jpg", "still.bmp"}) {
        cases.push_back({name,
                         [](const std::string& path) { return fixtures::writeStill(path, 65, 47); },
                         Verdict::Probes});
    }
    cases.push_back({"still.gif",
                     [](const std::string& path) { return fixtures::writeGif(path, 40, 30); },
                     Verdict::Probes});
    cases.push_back({"alpha.png",
                     [](const std::string& path) {
                         cv::Mat picture(31, 45, CV_8UC4, cv::Scalar(20, 200, 90, 0));
                         picture(cv::Rect(0, 0, 20, 31)).setTo(cv::Scalar(200, 10, 60, 255));
                         return cv::imwrite(path, picture);
                     },
                     Verdict::Probes});
    cases.push_back({"视频 一.avi",
                     [](const std::string& path) { return fixtures::writeClip(path, 5, 25); },
                     Verdict::Probes});
    // Damaged and foreign files.
    const std::string whole = dir.file("whole.avi");
    cases.push_back({"truncated.avi",
                     [whole](const std::string& path) {
                         const std::string bytes = bytesOf(whole);
                         return bytes.size() > 4000 &&
                                fixtures::writeBytes(path, bytes.substr(0, bytes.size() * 3 / 5));
                     },
                     Verdict::Probes});
    cases.push_back({"scribbled.avi",
                     [whole](const std::string& path) {
                         std::string bytes = bytesOf(whole);
                         for (size_t i = bytes.size() / 3; i < bytes.size() / 2; i += 7)
                             bytes[i] = char(i * 31);
                         return bytes.size() > 4000 && fixtures::writeBytes(path, bytes);
                     },
                     Verdict::AsTheCapture});
    cases.push_back({"no frames.avi",
                     [](const std::string& path) { return fixtures::writeClip(path, 0, 25); },
                     Verdict::OpensWithoutFrame});
    cases.push_back({"header only.avi",
                     [](const std::string& path) {
                         return fixtures::writeBytes(path, std::string("RIFF\x10\0\0\0AVI ", 12));
                     },
                     Verdict::Refused});
    cases.push_back({"empty.mp4",
                     [](const std::string& path) { return fixtures::writeBytes(path, ""); },
                     Verdict::Refused});
    cases.push_back(
        {"notes.avi",
         [](const std::string& path) { return fixtures::writeBytes(path, "not a video at all\n"); },
         Verdict::Refused});
    cases.push_back({"missing.avi", [](const std::string&) { return true; }, Verdict::Refused});
    cases.push_back({"folder.avi",
                     [&dir](const std::string&) { return !dir.folder("folder.avi").empty(); },
                     Verdict::Refused});
    return cases;
}

TEST(ProbeParity, TheDirectProbeAndStartCheckGiveWhatTheCaptureGave) {
    // The fallback below goes through the module this build made.
    const CaptureModule& module = captureModule();
    ASSERT_TRUE(module.loaded) << (module.lookedFor.empty() ? "" : module.lookedFor.front());

    TempDir dir;
    ASSERT_TRUE(fixture::writeMovingClip(dir.file("whole.avi"), "MJPG", 24, 25, {160, 120}));
    int probed = 0;
    for (const Case& c : allCases(dir)) {
        const std::string path = dir.file(c.name);
        if (!c.make(path)) {
            if (c.required) ADD_FAILURE() << "cannot make " << c.name;
            std::printf("[  NOTE    ] cannot make %s here\n", c.name.c_str());
            continue;
        }
        CaptureProbe expected = probeWithCapture(path);
        turnExpected(expected, c.turn);
        switch (c.verdict) {
            case Verdict::Probes:
                ASSERT_TRUE(expected.probe) << c.name;
                break;
            case Verdict::OpensWithoutFrame:
                ASSERT_TRUE(expected.opens && !expected.probe) << c.name;
                break;
            case Verdict::Refused:
                ASSERT_FALSE(expected.opens) << c.name;
                break;
            case Verdict::AsTheCapture:
                break;
        }
        probed += expected.probe.has_value();

        // The direct reader opens whatever the capture opens, so the probe
        // and the Start check never need the fallback for these.
        FfmpegReader direct;
        ASSERT_EQ(direct.open(path), expected.opens) << c.name;
        EXPECT_EQ(sourceOpens(path), expected.opens) << c.name;
        expectSameProbe(readSource(path), expected.probe, c.name + ", direct");

        // The raw figures, before and after the first read.
        if (expected.opens) {
            const Reported& r = expected.reported;
            expectSameValue(direct.fact(SourceFact::FrameWidth), r.width, c.name + ", width");
            expectSameValue(direct.fact(SourceFact::FrameHeight), r.height, c.name + ", height");
            cv::Mat frame;
            double ms = 0;
            if (direct.read(frame, ms)) {
                expectSameValue(direct.fact(SourceFact::PositionFrames), r.position,
                                c.name + ", position");
                expectSameValue(direct.fact(SourceFact::FrameWidth), r.readWidth,
                                c.name + ", width read");
                expectSameValue(direct.fact(SourceFact::FrameHeight), r.readHeight,
                                c.name + ", height read");
                expectSameValue(direct.fact(SourceFact::Fourcc), r.fourcc, c.name + ", fourcc");
            }
        }

        // The fallback: the capture from the module, probed the same way.
        const std::unique_ptr<SourceReader> capture = openCapture(path);
        ASSERT_EQ(capture != nullptr, expected.opens) << c.name;
        if (capture)
            expectSameProbe(probeOpened(*capture, path), expected.probe, c.name + ", module");
    }
    EXPECT_GE(probed, 20);
}

}  // namespace
