// End-to-end throughput: a whole conversion (128x64, four-direction diffusion,
// panes off) beside a plain VideoCapture read loop over the same clip, in the
// same run. Prints frames per second of both and their ratio.
//
//   e2e_throughput [CLIP...]     (default: generated 640x480 and 1280x720 MJPG clips)
//   e2e_throughput --decode-only CLIP   prints "FRAMES SECONDS" of the read loop alone
//   e2e_throughput --direct-only CLIP   the same for FfmpegReader's loop (whole frames)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "core/fill_job.h"
#include "core/pipeline.h"
#include "core/source_settings.h"
#include "resources/demo_clip.h"
#include "source/ffmpeg_reader.h"
#include "source/probe.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Measure {
    int frames = 0;
    double seconds = 0;
    double fps() const { return seconds > 0 ? frames / seconds : 0; }
};

Measure decodeOnly(const std::string& clip) {
    const auto t0 = Clock::now();
    cv::VideoCapture capture(clip, cv::CAP_FFMPEG);
    cv::Mat frame;
    Measure m;
    while (capture.read(frame)) ++m.frames;
    m.seconds = seconds(t0);
    return m;
}

Measure directOnly(const std::string& clip) {
    const auto t0 = Clock::now();
    FfmpegReader reader;
    Measure m;
    if (!reader.open(clip)) return m;
    reader.rewind();
    cv::Mat frame;
    double ms = 0;
    while (reader.read(frame, ms)) ++m.frames;
    m.seconds = seconds(t0);
    return m;
}

Measure convert(const std::string& clip, const std::string& out, RunTiming timing) {
    const auto t0 = Clock::now();
    WindowSettings s;
    if (!probeSource(clip, true, s)) return {};
    s.sourcePath = clip;
    s.outputPath = out;
    s.outputType = "bin";
    s.params.outWidth = 128;
    s.params.outHeight = 64;
    s.outputRate = s.sourceRate;
    s.startFrame = 0;
    s.endFrame = 0;
    static ConvertJob job;
    job.stop = false;
    job.mode = RunMode::ConvertNew;
    fillJob(s, job);
    // As glyphex-cli: nothing shows the source, nothing moves the crop.
    job.spec.update([](RunSpec& spec) { spec.fixedPlacement = true; });
    decodeThread(job, timing);
    Measure m;
    m.frames = static_cast<int>(job.writtenCount.load());
    m.seconds = seconds(t0);
    return m;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 &&
        (std::string(argv[1]) == "--decode-only" || std::string(argv[1]) == "--direct-only")) {
        const Measure m =
            std::string(argv[1]) == "--decode-only" ? decodeOnly(argv[2]) : directOnly(argv[2]);
        std::printf("%d %.6f\n", m.frames, m.seconds);
        return m.frames > 0 ? 0 : 1;
    }
    const auto dir = std::filesystem::temp_directory_path() / "glyphex-e2e";
    std::filesystem::create_directories(dir);
    std::vector<std::string> clips(argv + 1, argv + argc);
    if (clips.empty()) {
        for (const cv::Size size : {cv::Size(640, 480), cv::Size(1280, 720)}) {
            const auto path = (dir / ("demo-" + std::to_string(size.width) + ".avi")).string();
            if (!std::filesystem::exists(path)) writeDemoClip(path, size, 30, 10);
            clips.push_back(path);
        }
    }
    const std::string out = (dir / "out.bin").string();
    std::printf("%-40s %8s %10s %12s %7s %12s %7s\n", "clip", "frames", "decode/s", "convert/s",
                "ratio", "+waits/s", "ratio");
    for (const auto& clip : clips) {
        decodeOnly(clip);  // warm the page cache
        const Measure decode = decodeOnly(clip);
        const Measure quick = convert(clip, out, RunTiming{0});
        const Measure waits = convert(clip, out, RunTiming{});
        std::printf("%-40s %8d %10.1f %12.1f %7.3f %12.1f %7.3f\n",
                    std::filesystem::path(clip).filename().c_str(), decode.frames, decode.fps(),
                    quick.fps(), quick.fps() / decode.fps(), waits.fps(),
                    waits.fps() / decode.fps());
        if (quick.frames != decode.frames)
            std::printf("  note: converted %d frames of %d\n", quick.frames, decode.frames);
    }
    return 0;
}
