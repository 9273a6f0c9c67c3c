#include "core/convert_job.h"

#include "encode/data_file.h"

ConvertJob& globalJob() {
    static ConvertJob job;
    return job;
}

OutputFile outputFileFor(const ConvertJob& job) {
    return {job.outputPath.load(), dataFormatOf(job.outputType.load()),
            job.mode != RunMode::ConvertNew};
}
