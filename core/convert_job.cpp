/*
 * Turns a run's spec and the job's current values into a description of the output file, and into
 * the list of files the run reads and writes. The list is built from that same description, so
 * both follow one set of rules.
 */
#include "core/convert_job.h"

#include <cmath>

#include "encode/frame_stream.h"
#include "encode/modulo_rule.h"
#include "encode/output_writer.h"
#include "source/source_path.h"

OutputFile outputFileFor(const RunSpec& spec, const ConvertJob& job) {
    OutputFile file;
    file.path = spec.outputPath;
    file.format = dataFormatOf(spec.outputType);
    // Idle counts as an append too, so the mode must be set before this call.
    file.append = job.mode != RunMode::ConvertNew;
    file.cArray = spec.cArray;
    file.stream = spec.stream;
    file.maxBytes = spec.maxBytes;
    file.newFilesOnly = spec.newFilesOnly;
    // Loaded once, so size, frame bytes and rule code agree even if the settings are replaced
    // meanwhile.
    const OutputParams params = job.params.load();
    file.frameWidth = params.outWidth;
    file.frameHeight = params.outHeight;
    file.frameBytes = packedSize(file.frameWidth, file.frameHeight, params.scanMode);
    file.litOne = params.invert;
    file.ruleCode =
        ruleCode({params.scanMode, params.scanDirection, params.bitOrder, params.pixelOrder});
    const double rate = job.outputRate;
    // Rounded to whole milliseconds: 24 frames per second gives 41.67, stored as 42. A zero,
    // negative or non-finite rate gives 0, as does one above 2000.
    file.frameMs =
        rate > 0 && std::isfinite(rate) ? static_cast<uint32_t>(std::lround(1000 / rate)) : 0;
    file.framePeriod = framePeriodFor(rate);
    file.frameTimes = spec.rateSource;
    return file;
}

void addSourceFiles(RunFiles& files, const std::string& path) {
    const std::vector<std::string> pictures = sequencePictures(path);
    for (const std::string& picture : pictures) files.reads(picture, FileRole::SourcePicture);
    if (pictures.empty()) files.reads(path, FileRole::Source);
}

RunFiles runFilesFor(const RunSpec& spec, const ConvertJob& job) {
    RunFiles files;
    addSourceFiles(files, spec.sourcePath);
    addOutputFiles(files, outputFileFor(spec, job));
    return files;
}
