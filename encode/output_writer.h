#pragma once
// A run's output, opened once per run: a head, one call a frame, a tail, with
// the writer's own state between frames. Everything goes through staging
// (encode/staged_file.h): the target changes only when the run lands it, all
// at once; a discarded run leaves it as it was. A new format is one writer
// class and its row in the table in output_writer.cpp.
#include <atomic>
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "types/output_file.h"
#include "types/problem.h"

// What a landed run wrote.
struct OutputSummary {
    uint32_t frames = 0;
    std::optional<uintmax_t> bytes;  // added to the data file; none for a pipe or device
    uint32_t files = 0;              // numbered picture files, for formats that write them
    std::string firstFile, lastFile;
    // A compressed stream: the raw frames' bytes and the stream's own.
    uintmax_t rawBytes = 0, streamBytes = 0;
    uint32_t removed = 0;  // numbered pictures of an earlier run, past this run's last
    // Files that were there beside the output (or in a player's folder) and
    // that this run changed.
    std::vector<std::string> replaced;
    // The run's output is in place: renamed over the target, or written to a
    // device or pipe and closed. Set by whoever lands it.
    bool landed = false;
};

// A run whose data would pass the file's maxBytes: what it would take, and
// how many of its first frames fit.
struct OverLimit {
    uintmax_t bytes = 0, limit = 0;
    uint32_t frames = 0, framesThatFit = 0;
};

class OutputWriter {
public:
    virtual ~OutputWriter() = default;
    // Opens the staging and writes the head.
    virtual Result<void> begin() = 0;
    // One frame: binarised is the 0/255 frame, packed its bytes by the run's rule.
    virtual Result<void> frame(const cv::Mat& binarised, const std::vector<uint8_t>& packed,
                               uint32_t number) = 0;
    // Writes the tail and lands everything; on a failure nothing is landed.
    virtual Result<void> end() = 0;
    // Leaves the target as it was.
    virtual void discard() = 0;
    virtual OutputSummary summary() const = 0;
    // Set once end has refused to land data past the file's maxBytes.
    virtual std::optional<OverLimit> overLimit() const { return std::nullopt; }
    // The last write failed because the pipe's reader had closed it.
    virtual bool readerGone() const { return false; }
};

// The writer for the file's format; never null. cancel, when given, ends a
// wait for a named pipe's reader.
std::unique_ptr<OutputWriter> makeOutputWriter(const OutputFile& file,
                                               const std::atomic<bool>* cancel = nullptr);

class RunFiles;

// Adds the files a writer for `file` writes, those beside its output too, to
// files (encode/run_files.h).
void addOutputFiles(RunFiles& files, const OutputFile& file);

// The format an output type names ("bin", "c", "bmp", "xbm", "stream"), in
// any ASCII case;
// Raw for anything else.
DataFormat dataFormatOf(const std::string& outputType);
// Whether the output type writes a picture file per frame beside the output
// path rather than one data file.
bool writesPictureFiles(const std::string& outputType);
// The output type names the table knows, in its order.
std::vector<std::string> outputTypeNames();

// The text of the stream's decoder, encode/glyphex_stream.h, as the build
// found it: written beside a stream in C text.
extern const char kGlyphexStreamHeader[];
