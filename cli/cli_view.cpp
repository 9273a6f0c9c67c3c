/*
 * Draws packed one-bit frames as an animated GIF, as numbered PNGs or as one PNG sheet. The rule,
 * size and lit bit are settled first, each from an explicit option, else the preset, else what the
 * data states, else a default. A compressed stream is unpacked into raw bytes early on, so the
 * later steps treat it like plain data. Frame length, frame count and output paths are then
 * checked before signal handlers are installed and writing starts. Refused input gives status 2,
 * and a failed write gives 1.
 */
#include "cli/cli_view.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <streambuf>
#include <new>
#include <regex>
#include <unistd.h>

#include "cli/cli_convert.h"
#include "cli/cli_problem.h"
#include "core/panel_view.h"
#include "cli/cli_docs.h"
#include "core/presets.h"
#include "core/rule_code.h"
#include "core/run_files.h"
#include "types/ascii_case.h"

namespace {

// A GIF states a frame's time in hundredths of a second, in 16 bits.
constexpr double kSlowestGifRate = 100.0 / 65535;
// More numbered files than this in one folder is more likely a slip than a wish.
constexpr size_t kEachFileLimit = 10000;

// Takes exactly six hex digits with an optional #, and leaves rgb untouched when it refuses. The
// casts keep the low eight bits of each shift: "#1A2B3C" gives 0x1A, 0x2B, 0x3C, which is red 26,
// green 43, blue 60.
bool parseColour(const std::string& text, cv::Vec3b& rgb) {
    static const std::regex form("#?([0-9A-Fa-f]{6})");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return false;
    const unsigned long v = std::stoul(m[1], nullptr, 16);
    rgb = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return true;
}

std::string sizesText(const std::vector<PanelSize>& sizes) {
    std::string text;
    for (const PanelSize& s : sizes)
        text +=
            (text.empty() ? "" : ", ") + std::to_string(s.width) + "x" + std::to_string(s.height);
    return text;
}

// Returns the status as well as printing, so a check can end view with a single return.
int refuse(const std::string& line) {
    std::fprintf(stderr, "glyphex-cli view: %s\n", line.c_str());
    return 2;
}

std::string sizeText(const PictureSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// "frames.png" -> "frames_0001.png".
std::string numberedPath(const std::string& output, size_t number) {
    const size_t slash = output.rfind('/');
    // A dot counts as an extension only after the last slash: "out.d/frames" has none and becomes
    // "out.d/frames_0001.png". Four digits are a minimum, not a limit, so number 10000 gives
    // "_10000" and names stay distinct.
    const size_t dot = output.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    char digits[32];
    std::snprintf(digits, sizeof digits, "_%04zu", number);
    return hasExt ? output.substr(0, dot) + digits + output.substr(dot) : output + digits + ".png";
}

// A GIF's bytes into a staged file as the writer hands them on.
class StagedBuffer : public std::streambuf {
public:
    // No put area is ever set, so each write reaches the file at once through xsputn or overflow
    // and nothing waits for a flush. The buffer only refers to the file, which must outlive it.
    explicit StagedBuffer(StagedFile& file) : file_(file) {}
    // Why the last write failed, when one did.
    const std::optional<Problem>& problem() const { return problem_; }

protected:
    // A failed write counts as zero characters, which makes the ostream above set its badbit; the
    // frame loop in view sees that and stops.
    std::streamsize xsputn(const char* data, std::streamsize n) override {
        return put(data, static_cast<size_t>(n)) ? n : 0;
    }
    int_type overflow(int_type c) override {
        // A call with eof carries no character to store, and not_eof turns it into a value that
        // means success.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return put(&byte, 1) ? c : traits_type::eof();
    }

private:
    bool put(const char* data, size_t n) {
        Result<void> written = file_.write(data, n);
        if (!written) problem_ = written.problem();
        return written.ok();
    }

    StagedFile& file_;
    std::optional<Problem> problem_;
};

// The first SIGINT, SIGTERM or SIGHUP ends view at once, taking the
// temporary files it is writing with it; the target stays as it was.
void leaveOnSignal(int signal) {
    removeStagingNow();
    ::_exit(128 + signal);
}

// Unlike catchStopSignals, this sets no flag for view to watch: the handler itself cleans up and
// exits. view calls it only once its checks have passed, just before the first file is staged;
// until then the signals keep the action they had.
void leaveCleanlyOnSignals() {
    struct sigaction action {};
    action.sa_handler = leaveOnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace

CLI::App* addViewCommand(CLI::App& app, ViewOptions& o) {
    CLI::App* view = app.add_subcommand(
        "view", "draw DATA (.bin, or a C array in .c/.h) as the panel shows it: GIF or PNG");
    view->add_option("DATA", o.data, "data file: raw frames, or C text with a byte array")
        ->required();
    view->add_option("-o,--output", o.output,
                     "OUT.gif: animation; OUT.png: every frame on one sheet (--each: "
                     "numbered PNGs OUT_0001.png ...)")
        ->required();
    view->add_option("--size", o.size,
                     "frame size WxH (default: the preset's, or the C array's WIDTH and HEIGHT)")
        ->type_name("WxH");
    view->add_option("--rule", o.rule,
                     "modulo rule code (default: the preset's, the one our C array names, or "
                     "MHBH-LURD-L-N)")
        ->type_name("CODE");
    std::vector<std::string> presets;
    for (const PanelPreset& p : panelPresets()) presets.emplace_back(p.name);
    offerValues(view->add_option("--preset", o.preset, "panel preset: rule, size and how a 1 bit shows"), presets);
    // offerValues was handed the option directly, so it is looked up by name here to set its type
    // name.
    view->get_option("--preset")
        ->type_name("NAME");
    view->add_option("--rate", o.rate,
                     "frames per second of the GIF (default: the C array's FRAME_MS, or 30)")
        ->type_name("FPS");
    view->add_option("--scale", o.scale, "screen pixels per panel pixel (1..32, default 4)")
        ->check(CLI::Range(1, 32));
    offerValues(view->add_option("--set-bit", o.setBit, "lit (OLED) or dark (LCD): how a 1 bit shows")
                    ->check(CLI::IsMember({"lit", "dark"}, CLI::ignore_case)),
                {"lit", "dark"});
    view->add_option("--lit-color", o.litColor, "colour of a set (1) pixel, RRGGBB")
        ->type_name("RRGGBB");
    view->add_option("--unlit-color", o.unlitColor, "colour of a clear (0) pixel, RRGGBB")
        ->type_name("RRGGBB");
    view->add_flag("--grid", o.grid, "draw the pixel grid (at a scale of 3 or more)");
    view->add_flag("--each", o.each, "write numbered PNGs instead of one sheet");
    view->add_flag("--force", o.force, "with --each: write more than 10000 files");
    view->add_option("--columns", o.columns, "frames a row on the sheet (default 8)")
        ->check(CLI::Range(1, 256));
    view->add_option("--name", o.arrayName, "the array to read from C text (default: the first)")
        ->type_name("IDENT");
    return view;
}

namespace {

// Works from the settings towards the output, and the order matters: the frame length needs the
// final size and rule, the frame count needs the frame length, and the numbered names need the
// frame count.
int view(const ViewOptions& o) {
    const PanelPreset* preset = nullptr;
    if (o.preset) {
        preset = findPanelPreset(*o.preset);
        if (!preset)
            return refuse("unknown preset " + *o.preset + "; glyphex-cli presets lists them");
    }
    ModuloRule rule = preset ? preset->rule : ModuloRule{};
    if (o.rule && !parseRuleCodeAnyCase(*o.rule, rule))
        return refuse("--rule expects a code such as MHBV-LURD-L-N, got " + *o.rule);
    unsigned width = preset ? preset->width : 0, height = preset ? preset->height : 0;
    if (o.size) {
        // At most four digits a side, so stoul cannot overflow; "0x64" matches the form and is
        // refused by the zero test.
        static const std::regex form(R"((\d{1,4})[xX](\d{1,4}))");
        std::smatch m;
        if (!std::regex_match(*o.size, m, form) || std::stoul(m[1]) == 0 || std::stoul(m[2]) == 0)
            return refuse("--size expects WxH, such as 128x64, got " + *o.size);
        width = static_cast<unsigned>(std::stoul(m[1]));
        height = static_cast<unsigned>(std::stoul(m[2]));
    }
    // Dark when neither a preset nor --set-bit says otherwise; a lit bit stated by the data may
    // still change this further down.
    bool lit = preset && preset->setBit == SetBit::Lit;
    // The option's check admits only "lit" and "dark" in either case, so looking at the ending is
    // enough to tell them apart.
    if (o.setBit) lit = endsWithAnyCase(*o.setBit, "lit");
    PanelLook look = defaultLook(lit);
    look.scale = o.scale;
    look.showGrid = o.grid;
    if (o.litColor && !parseColour(*o.litColor, look.on))
        return refuse("--lit-color expects RRGGBB, got " + *o.litColor);
    if (o.unlitColor && !parseColour(*o.unlitColor, look.off))
        return refuse("--unlit-color expects RRGGBB, got " + *o.unlitColor);
    // Written as the negation of being in range so that a NaN, for which both comparisons are
    // false, is refused too.
    if (o.rate && !(*o.rate >= kSlowestGifRate && *o.rate <= 1000))
        return refuse(
            "--rate must lie from 1/655.35 (a GIF shows a frame for 655.35 s at the most) to "
            "1000");

    Result<PanelData> read = readPanelData(o.data, o.arrayName);
    if (!read) {
        const Problem& why = read.problem();
        // What view itself reads, beside the words for the problem.
        const char* context = why.code == ProblemCode::DataNotAFile
                                  ? "; view reads no directories, devices or pipes"
                              : why.code == ProblemCode::DataTooLarge ? ", the most view reads"
                                                                      : "";
        std::fprintf(stderr, "glyphex-cli view: %s%s\n", problemText(why).c_str(), context);
        return exitCodeOf(why);
    }
    PanelData& data = *read;
    // A compressed stream states its size, rule, lit bit and frame time in its header.
    std::optional<double> streamRate;
    if (isFrameStream(data.bytes.data(), data.bytes.size())) {
        const auto head = readStreamHead(data.bytes.data(), data.bytes.size());
        if (!head) return refuse(o.data + " is a damaged compressed stream");
        std::vector<uint8_t> raw;
        // Held to what view reads of raw data: a small header may declare gigabytes.
        const Result<void> unpacked = forEachStreamFrame(
            data.bytes.data(), data.bytes.size(), kPanelDataLimit,
            [&raw](const uint8_t* frame, size_t n) {
                // Appended frame by frame, so raw ends up as the frames back to back, the same
                // form a file of raw frames has.
                raw.insert(raw.end(), frame, frame + n);
                return true;
            });
        if (!unpacked && unpacked.problem().code == ProblemCode::StreamDeclaresTooMuch)
            return refuse(o.data + ": the stream " + problemText(unpacked.problem()) + " (" +
                          std::to_string(kPanelDataLimit >> 20) + " MB, the most view reads)");
        // One bad frame refuses the whole file: the frames decoded before it are in raw, but are
        // not drawn.
        if (!unpacked)
            return refuse(o.data + " is a damaged compressed stream: " +
                          problemText(unpacked.problem()));
        // These values come straight from the file, so they are held to the range of each
        // enumeration before ruleCode turns them into text.
        const ModuloRule& r = head->rule;
        if (r.scanMode > MVBH || r.scanDirection > RDLU || r.bitOrder > MsbFirst ||
            r.pixelOrder > Reverse)
            return refuse(o.data + " is a damaged compressed stream: its header names no rule");
        // From here data describes the unpacked frames, and the size, rule and frame length checks
        // below serve streams and C arrays alike.
        data.bytes = std::move(raw);
        data.width = head->width;
        data.height = head->height;
        data.frameBytes = head->frameBytes;
        data.frameMs = head->frameMs;
        // The test keeps a zero period from dividing. A period of 40000/1 gives 1e6 * 1 / 40000 =
        // 25 frames per second; the clamp holds a header to the same range that --rate accepts.
        if (head->period.num > 0)
            streamRate = std::clamp(1e6 * head->period.den / head->period.num, kSlowestGifRate, 1000.0);
        data.ruleCode = ruleCode(head->rule);
        data.litOne = head->litOne;
    }
    // Our C text and a stream say which pixel a 1 bit is; a preset or
    // --set-bit wins.
    if (data.litOne && !preset && !o.setBit && *data.litOne != lit) {
        lit = *data.litOne;
        // defaultLook starts again with the colours for the other polarity, so whatever the
        // options had set is copied back from the old look. A colour not given on the command line
        // takes the new default.
        const PanelLook asked = look;
        look = defaultLook(lit);
        look.scale = asked.scale;
        look.showGrid = asked.showGrid;
        if (o.litColor) look.on = asked.on;
        if (o.unlitColor) look.off = asked.off;
    }
    // A named array states its size and rule; an explicit option or preset wins.
    if (!o.size && !preset && data.width && data.height) {
        width = *data.width;
        height = *data.height;
    }
    if (!o.rule && !preset && !data.ruleCode.empty()) parseRuleCode(data.ruleCode, rule);
    // Past this point both sides lie between 1 and 10000, so the casts to int below lose nothing.
    if (width == 0 || height == 0 || width > 10000 || height > 10000)
        return refuse("give --size WxH or a --preset");
    // Depends on the scan mode as well as the size, so it must come after the rule is final. Every
    // later offset into the data is a multiple of it.
    const size_t frameBytes = packedSize(width, height, rule.scanMode);
    // Frames cut at another length than the data states would be drawn
    // shifted, every one of them: the header or the options are wrong.
    if (data.frameBytes && *data.frameBytes != frameBytes) {
        const bool asked = o.size || o.rule || preset;
        return refuse(o.data + " states frames of " + std::to_string(*data.frameBytes) +
                      " bytes, but " + std::to_string(width) + "x" + std::to_string(height) +
                      " in " + ruleCode(rule) + " takes " + std::to_string(frameBytes) +
                      (asked ? "; leave out --size, --rule and --preset, or give ones that fit"
                             : ": its header disagrees with its rule"));
    }
    const size_t count =
        panelFrameCount(data.bytes.size(), static_cast<int>(width), static_cast<int>(height), rule);
    if (count == 0) {
        std::string line = std::to_string(data.bytes.size()) + " bytes are no whole number of " +
                           std::to_string(width) + "x" + std::to_string(height) + " frames (" +
                           std::to_string(frameBytes) + " bytes each, " + ruleCode(rule) + ")";
        // Looks for sizes near the one asked for that do divide the data, so the refusal can
        // suggest a --size to try.
        const auto sizes = sizesThatFit(data.bytes.size(), width, height, rule.scanMode);
        line += sizes.empty() ? "; no size near it fits (check --rule)"
                              : "; sizes that fit: " + sizesText(sizes);
        return refuse(line);
    }
    // One frame is unpacked at a time, drawn, and let go.
    auto frameAt = [&](size_t i) {
        return unpackFrame(data.bytes.data() + i * frameBytes, static_cast<int>(width),
                           static_cast<int>(height), rule);
    };
    // The size of one drawn frame, scale and grid included. The GIF and --each branches check it
    // against their limits; the sheet has a layout of its own.
    const PictureSize picture =
        panelPictureSize(static_cast<int>(width), static_cast<int>(height), look);
    const std::string pictureLimits = std::to_string(kPictureSideLimit) + " pixels a side and " +
                                      std::to_string(kPicturePixelLimit / 1000000) +
                                      " megapixels, the most view draws at once";

    // Nothing it writes may be the data it reads, or be written twice.
    RunFiles files;
    files.reads(o.data, FileRole::Data);
    // Must choose as the writing below does: a .gif name wins over --each there, so it is declared
    // here as one output and not as numbered files.
    if (o.each && !endsWithAnyCase(o.output, ".gif")) {
        for (size_t i = 0; i < count; ++i)
            files.writes(numberedPath(o.output, i + 1), FileRole::NumberedPicture);
    } else {
        files.writes(o.output, FileRole::Output);
    }
    if (auto clear = checkRunFiles(files); !clear) {
        std::fprintf(stderr, "glyphex-cli view: %s\n", problemText(clear.problem()).c_str());
        return exitCodeOf(clear.problem());
    }
    // Every file is written beside its target and renamed over it when whole;
    // a signal takes the temporary file with it.
    leaveCleanlyOnSignals();
    std::optional<Problem> problem;
    // Keeps the first problem met; true when there was none.
    const auto done = [&problem](Result<void> r) {
        if (!r && !problem) problem = r.problem();
        return r.ok();
    };
    bool written = true;
    if (endsWithAnyCase(o.output, ".gif")) {
        if (picture.width > kGifSideLimit || picture.height > kGifSideLimit)
            return refuse("frames of " + sizeText(picture) + " pixels are past the " +
                          std::to_string(kGifSideLimit) + " a side a GIF can hold; lower --scale");
        // The first source that has a value wins, with 30 as the last resort. A frame time of 40
        // ms gives 1000 / 40 = 25 frames per second; a time of 0 is passed over, as it would
        // divide by zero.
        const double rate = o.rate                              ? *o.rate
                            : streamRate                        ? *streamRate
                            : data.frameMs && *data.frameMs > 0 ? 1000.0 / *data.frameMs
                                                                : 30.0;
        // Each of these four objects writes through the one before it, so they must be declared in
        // this order; they are then destroyed in reverse, the file last.
        StagedFile file;
        written = done(file.open(o.output, false));
        StagedBuffer buffer(file);
        std::ostream out(&buffer);
        GifWriter gif(out);
        // The palette's order has to match the indexes panelIndexRow puts in a row. A GIF colour
        // table holds a power of two entries, so the three colours are filled up to four with
        // look.off again.
        if (written)
            gif.begin(static_cast<int>(picture.width), static_cast<int>(picture.height),
                      {look.off, look.on, look.grid, look.off}, count > 1);
        // At 30 frames a second a frame lasts 3.33 hundredths, which a GIF cannot state, so the
        // delay is asked for anew with each frame instead of being worked out once.
        GifDelays delays(rate);
        // One row buffer serves every line of every frame. The callback refills it and returns its
        // address, so a row holds good only until the next one is asked for, and the scaled
        // picture never exists in memory as a whole.
        std::vector<uint8_t> row(static_cast<size_t>(picture.width));
        // out turns false once StagedBuffer fails a write, so a full disk ends the loop without
        // drawing the remaining frames.
        for (size_t i = 0; i < count && written && out; ++i) {
            const cv::Mat frame = frameAt(i);
            gif.frame(delays.next(), [&](int y) {
                panelIndexRow(frame, look, y, row.data());
                return row.data();
            });
        }
        // The order decides whether the target is replaced: finish() completes the GIF, out
        // confirms that no write failed, and only then does land() put the file in place. With any
        // of them false the evaluation stops before landing.
        written = written && gif.finish() && out && done(file.land());
        // done only sees opening and landing. A write that failed between them is known to the
        // buffer alone, so its problem is used when done has kept none.
        if (written) problem.reset();
        else if (!problem) problem = buffer.problem();
    } else if (o.each) {
        // Exactly 10000 files still pass; 10001 need --force.
        if (count > kEachFileLimit && !o.force)
            return refuse(std::to_string(count) + " frames would make as many files, more than " +
                          std::to_string(kEachFileLimit) + "; --force writes them");
        // One test covers every file, since all frames are drawn at the same size.
        if (!pictureFits(picture))
            return refuse("frames of " + sizeText(picture) + " pixels are past the " +
                          pictureLimits + "; lower --scale");
        // Stops at the first file that fails. Each picture is put in place on its own, so those
        // already written stay.
        for (size_t i = 0; i < count && written; ++i) {
            const cv::Mat drawn = panelPicture(frameAt(i), look);
            written = done(writePictureFile(numberedPath(o.output, i + 1), drawn));
        }
    } else {
        if (!endsWithAnyCase(o.output, ".png")) return refuse("-o must end in .gif or .png");
        const SheetLayout layout =
            sheetLayout(count, static_cast<int>(width), static_cast<int>(height), look, o.columns);
        // Tested before blankSheet allocates: many frames at a large scale can ask for far more
        // memory than any single frame does.
        if (!pictureFits(layout.sheet))
            return refuse("a sheet of " + sizeText(layout.sheet) + " pixels is past the " +
                          pictureLimits + "; lower --scale, change --columns, or write " +
                          "--each PNGs or a GIF");
        cv::Mat sheet = blankSheet(layout, look);
        // The sheet is held whole, but the frames are unpacked into it one at a time.
        for (size_t i = 0; i < count; ++i) drawOnSheet(sheet, layout, i, frameAt(i), look);
        written = done(writePictureFile(o.output, sheet));
    }
    if (!written) {
        const std::string why = problem ? problemText(*problem) : std::string();
        std::fprintf(stderr, "glyphex-cli view: cannot write %s%s%s\n", o.output.c_str(),
                     why.empty() ? "" : ": ", why.c_str());
        explainCaptureModule();
        return 1;
    }
    // On stderr like every other command's report.
    std::fprintf(stderr, "%zu frames of %ux%u (%s) from %s%s%s\n", count, width, height,
                 ruleCode(rule).c_str(), o.data.c_str(), data.arrayName.empty() ? "" : ", array ",
                 data.arrayName.c_str());
    return 0;
}

}  // namespace

// Leaving view by an exception destroys its staged file and pictures before the message is
// printed. Both types are caught because OpenCV reports its own failed allocations as
// cv::Exception, not as bad_alloc. Either one ends with status 1, apart from the 2 of refused
// input.
int runView(const ViewOptions& o) {
    // Every size is checked before it is allocated; this is the last guard,
    // for a machine with less memory than the largest picture allowed.
    try {
        return view(o);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "glyphex-cli view: not enough memory\n");
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "glyphex-cli view: %s\n", e.what());
    }
    return 1;
}
