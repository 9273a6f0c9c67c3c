#pragma once
// Holds the calling thread (and the threads it starts from then on, such as
// a decoder's) to its first few allowed CPUs, as taskset holds a process, and
// lets it go again. Tests of seeking use it to keep the decoder to a few
// threads: each seek flushes every thread, which costs little natively and
// minutes under ThreadSanitizer.
#include <sched.h>

namespace fixture {

class CpuHold {
public:
    explicit CpuHold(int cpus) {
        held_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
        if (!held_) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
            if (!CPU_ISSET(cpu, &before_)) continue;
            CPU_SET(cpu, &set);
            ++taken;
        }
        held_ = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~CpuHold() {
        if (held_) sched_setaffinity(0, sizeof before_, &before_);
    }
    CpuHold(const CpuHold&) = delete;
    CpuHold& operator=(const CpuHold&) = delete;

private:
    cpu_set_t before_;
    bool held_ = false;
};

}  // namespace fixture
