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

// What a landed run wrote.
struct OutputSummary {
    uint32_t frames = 0;
    std::optional<uintmax_t> bytes;  // added to the data file; none for a pipe or device
    uint32_t files = 0;              // numbered picture files, for formats that write them
    std::string firstFile, lastFile;
};

class OutputWriter {
public:
    virtual ~OutputWriter() = default;
    // Opens the staging and writes the head. False with the reason in error.
    virtual bool begin(std::string& error) = 0;
    // One frame: binarised is the 0/255 frame, packed its bytes by the run's rule.
    virtual bool frame(const cv::Mat& binarised, const std::vector<uint8_t>& packed,
                       uint32_t number, std::string& error) = 0;
    // Writes the tail and lands everything. False with the reason in error;
    // nothing is landed then.
    virtual bool end(std::string& error) = 0;
    // Leaves the target as it was.
    virtual void discard() = 0;
    virtual OutputSummary summary() const = 0;
};

// The writer for the file's format; never null. cancel, when given, ends a
// wait for a named pipe's reader.
std::unique_ptr<OutputWriter> makeOutputWriter(const OutputFile& file,
                                               const std::atomic<bool>* cancel = nullptr);

// The format an output type names ("bin", "c", "bmp", "xbm"), in any ASCII case;
// Raw for anything else.
DataFormat dataFormatOf(const std::string& outputType);
// Whether the output type writes a picture file per frame beside the output
// path rather than one data file.
bool writesPictureFiles(const std::string& outputType);
// The output type names the table knows, in its order.
std::vector<std::string> outputTypeNames();
