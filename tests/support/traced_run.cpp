/*
 * Runs one whole conversion on the calling thread, from settings filled in by hand, and reads the
 * input frame numbers back out of the raw file it wrote.
 */
#include "tests/support/traced_run.h"

#include "core/convert_job.h"
#include "core/fill_job.h"
#include "core/pipeline.h"
#include "tests/support/clip_fixture.h"

namespace fixture {

std::vector<int> traceRun(const TracedRun& run) {
    WindowSettings w;
    w.sourcePath = run.source;
    w.outputPath = run.output;
    w.outputType = "bin";
    w.probedRate = run.sourceRate;
    w.sourceRate = run.sourceRate;
    w.outputRate = run.outputRate;
    w.startFrame = run.startFrame;
    w.endFrame = run.endFrame;
    w.params.outWidth = kTraceWidth;
    w.params.outHeight = kTraceHeight;
    w.algorithm = BinariseAlgorithm::Threshold;
    w.params.threshold = 128;
    ConvertJob job;
    job.mode = RunMode::ConvertNew;
    fillJob(w, job);
    // The decoder goes straight into the job's spec, once fillJob has filled the job from the
    // settings.
    job.spec.update([&run](RunSpec& spec) { spec.decoder = run.decoder; });
    decodeThread(job, RunTiming{0});
    if (job.failure != RunFailure::None) return {};
    return traceRawFrames(readFile(run.output));
}

}  // namespace fixture
