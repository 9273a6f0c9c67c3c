#include "cli/cli_probe.h"

#include "core/settings_text.h"
#include "source/capture_loader.h"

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

ProbeFacts probeFacts(const std::string& path, SourceProbe probe) {
    ProbeFacts f;
    f.probe = std::move(probe);
    f.codec = fourccText(f.probe.fourcc);
    // A picture reader takes a file only by its signature: a clip never passes.
    f.still = f.probe.frameCount <= 1 && pictureReadable(path);
    return f;
}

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
