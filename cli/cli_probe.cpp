#include "cli/cli_probe.h"

#include "core/settings_text.h"

namespace {

// Seconds as the stream gives them (a GIF's delays summed, which its count
// over its rate is not); else from the header's count and rate; nothing when
// neither is known.
std::optional<double> durationOf(const ProbeFacts& f) {
    if (f.still) return std::nullopt;
    if (f.probe.duration > 0) return f.probe.duration;
    if (f.probe.frameCount == 0 || !(f.probe.rate > 0)) return std::nullopt;
    return f.probe.frameCount / f.probe.rate;
}

}  // namespace

std::string probeText(const ProbeFacts& f) {
    const SourceProbe& p = f.probe;
    std::string text =
        "rate: " + shortestText(p.rate) + "\nfirst frame: " + std::to_string(p.firstFrame) +
        "\nframe count: " + std::to_string(p.frameCount) +
        "\nframe size: " + std::to_string(p.width) + "x" + std::to_string(p.height) + "\n";
    const auto duration = durationOf(f);
    text += "duration: " +
            (f.still    ? std::string("none, a still picture")
             : duration ? shortestText(*duration) + " s"
                        : std::string("unknown")) +
            "\n";
    if (!f.codec.empty()) text += "codec: " + f.codec + "\n";
    text += std::string("still: ") + (f.still ? "yes" : "no") + "\n";
    return text;
}

std::string probeJson(const ProbeFacts& f) {
    const SourceProbe& p = f.probe;
    const auto duration = durationOf(f);
    // Unknown figures are null rather than 0, so a script cannot divide by them.
    const auto count = [](uint32_t n) { return n == 0 ? std::string("null") : std::to_string(n); };
    std::string json = "{\"rate\": " + (p.rate > 0 ? shortestText(p.rate) : "null") +
                       ", \"first_frame\": " + std::to_string(p.firstFrame) +
                       ", \"frame_count\": " + count(p.frameCount) +
                       ", \"duration\": " + (duration ? shortestText(*duration) : "null") +
                       ", \"width\": " + std::to_string(p.width) +
                       ", \"height\": " + std::to_string(p.height) +
                       ", \"still\": " + (f.still ? "true" : "false") +
                       ", \"codec\": " + (f.codec.empty() ? "null" : "\"" + f.codec + "\"") + "}\n";
    return json;
}
