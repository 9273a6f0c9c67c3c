#include "core/convert_job.h"

ConvertJob& globalJob() {
    static ConvertJob job;
    return job;
}
