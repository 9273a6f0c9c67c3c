// Thread pools are sized by the CPUs the process may use, not by the machine's.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "source/ffmpeg_reader.h"
#include "source/usable_cpus.h"
#include "tests/source/source_fixtures.h"
#include "tests/support/encoded_clip.h"

namespace {

using fixtures::TempDir;

// The CPUs the calling thread may run on now.
std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

struct Case {
    int allowed;         // CPUs the thread is held to, as taskset holds a process
    int decoderThreads;  // what the direct reader's decoder then opens with
};

class UsableCpus : public ::testing::TestWithParam<Case> {};

// Held to fewer CPUs than the machine has (this machine must have more), in a
// thread of its own whose affinity dies with it: the count and the decoder
// follow the mask; one CPU still gets two decoder threads.
TEST_P(UsableCpus, FollowTheAffinityMask) {
    const Case c = GetParam();
    const std::vector<int> cpus = allowedCpus();
    if (int(cpus.size()) <= c.allowed)
        GTEST_SKIP() << "this process may use only " << cpus.size() << " CPUs";
    TempDir dir;
    const std::string path = dir.file("clip.avi");
    ASSERT_TRUE(fixture::writeEncodedClip(path, {"mpeg4", "yuv420p", {64, 48}, 0}, 4, 25));

    int counted = 0, opened = 0, after = 0;
    bool held = false;
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int i = 0; i < c.allowed; ++i) CPU_SET(cpus[size_t(i)], &set);
        held = sched_setaffinity(0, sizeof set, &set) == 0;
        counted = usableCpus();
        FfmpegReader reader;
        if (reader.open(path)) opened = reader.decoderThreads();
    }).join();
    std::thread([&] { after = usableCpus(); }).join();
    ASSERT_TRUE(held);
    EXPECT_EQ(counted, c.allowed);
    EXPECT_EQ(opened, c.decoderThreads);
    // Threads not held see every CPU the process may use.
    EXPECT_EQ(after, int(cpus.size()));
}

INSTANTIATE_TEST_SUITE_P(Held, UsableCpus, ::testing::Values(Case{1, 2}, Case{2, 2}, Case{3, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.allowed) + "Cpus";
                         });

}  // namespace
