/*
 * Feeds the statistics classes small sets of samples and compares the results with figures worked
 * out by hand, or with what the kernel reports about the processor. Each test builds its own
 * statistics or histogram and reads it back after feeding it. Stat records and the SIMD level are
 * shared by the whole process, so those tests check that separate ways to reach them agree.
 * Allocation and log watches are set up before the calls they observe.
 */
#include "Support/Allocations.h"
#include "Support/Files.h"
#include "Support/LogCapture.h"
#include "ZorvDiagnostics/SIMDLevel.h"
#include "ZorvDiagnostics/Statistics/FrameStatistics.h"
#include "ZorvDiagnostics/Statistics/Histogram.h"
#include "ZorvDiagnostics/Statistics/StatHandle.h"
#include "ZorvDiagnostics/Statistics/VMStatus.h"

#include <gmock/gmock.h>

#include <cmath>
#include <thread>

namespace Zorv {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::FloatEq;

TEST(FrameStatistics, SummarizesEverySixtySamplesAfterTheWarmUp) {
    FrameStatistics statistics(3);
    float averages[4];
    statistics.GetAverages(averages);
    EXPECT_THAT(averages, Each(0.0f));
    // The three warm-up samples of 1000 must not count. With the warm-up over and nothing
    // collected yet, the averages turn from 0 to NaN.
    for (int i = 0; i < 3; ++i)
        statistics.AddSample(1000);
    statistics.GetAverages(averages);
    EXPECT_THAT(averages, Each(testing::IsNan()));

    // The samples alternate between -6 and -2: mean -4, minimum -6, maximum -2, mean distance from
    // the mean 2. All are negative, so a maximum that started at 0 would be noticed. The summary
    // enters the history with the 60th sample.
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(statistics.GetHistory().empty());
        statistics.AddSample(i % 2 ? -2 : -6);
    }
    ASSERT_EQ(statistics.GetHistory().size(), 1);
    for (const float sample : {10.0f, 30.0f, 20.0f})
        statistics.AddSample(sample);
    statistics.GetAverages(averages);
    // The three later samples have mean 20 and distances 10, 10 and 0, so a deviation of 20/3.
    // This unfinished block weighs as much as the full one: the mean is (-4 + 20) / 2 = 8, not an
    // average over 63 samples.
    EXPECT_THAT(averages,
                ElementsAre((-4 + 20) / 2, (-6 + 10) / 2, (-2 + 30) / 2, FloatEq((2 + 20.0f / 3) / 2)));
}

TEST(FrameStatistics, AllocatesAtTheStartOrNotAtAll) {
    // Built before the watch, since a collecting object may allocate when it is created. The idle
    // one comes after the watch, so its constructor must not allocate either.
    FrameStatistics collecting(0);
    Testing::AllocationWatch watch;
    FrameStatistics idle(FrameStatistics::kEndlessWarmUp);
    // 216,000 samples make 3600 summaries, for which the history must already have room.
    for (int i = 0; i < 60 * 3600; ++i) {
        collecting.AddSample(1);
        idle.AddSample(1);
    }
    EXPECT_EQ(watch.allocations.load(), 0);
}

TEST(FrameStatistics, SamplerAddsTheRateOfItsFrame) {
    FrameStatistics statistics(0);
    {
        // The sampler adds its sample when it goes out of scope, hence the inner block.
        const FrameSampler sampler(&statistics);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    float averages[4];
    statistics.GetAverages(averages);
    // At least 10 ms is at most 100 frames a second, with a little room for rounding. The low
    // bound allows for a slow machine.
    EXPECT_TRUE(averages[0] > 0.1f && averages[0] <= 101.0f) << averages[0];
}

TEST(Histogram, EverySampleLandsInOneBucket) {
    // There is one bucket for each edge. Samples below the first edge and NaN go to the first
    // bucket. Samples are compared as whole numbers: 7.9 counts as 7 and stays below the edge 7.5,
    // while 8 passes it. From 801 on they go to the last bucket, even below its edge of 1000.
    const struct {
        std::vector<float> edges;
        std::vector<std::vector<float>> samplesOfBucket;
    } cases[] = {
        {{0, 10, 20},
         {{0.5f, 9.9f, -1, -1e30f, -INFINITY, NAN}, {10, 15}, {25, 800.9f, 900, 1e30f, INFINITY}}},
        {{5, 7.5f, 900, 1000}, {{0, 7.9f}, {8, 800.5f}, {}, {801, 950}}},
        {{-1000, 0, 500}, {{-2000, -200, -199, -1}, {0, 499}, {500, 800}}},
        {{-1e30f, 1e30f}, {{0, 800}, {801}}},
        {{NAN}, {{0, 5, 900}}},
    };
    for (const auto& [edges, samplesOfBucket] : cases) {
        Histogram histogram(edges.data(), static_cast<int32>(edges.size()));
        std::vector<uint32> expected(edges.size());
        uint32 total = 0;
        for (std::size_t bucket = 0; bucket < edges.size(); ++bucket) {
            for (const float sample : samplesOfBucket[bucket]) {
                histogram.AddSample(sample);
                ++expected[bucket];
                // Comparing all buckets after each sample shows at once when one is counted in the
                // wrong place or twice.
                ASSERT_EQ(histogram.GetCounts(), expected) << sample << " above " << edges[0];
                EXPECT_EQ(histogram.GetTotalCount(), ++total);
            }
        }
    }

    const float edge = 0;
    // A negative number of edges gives a histogram that drops its samples.
    Histogram empty(&edge, -1);
    empty.AddSample(900);
    EXPECT_EQ(empty.GetTotalCount(), 0);
}

TEST(VMStatus, LogsItsLines) {
    Testing::LogCapture log("#L #G #M");
    LogVMStatus(nullptr, "Textures", 7);
    { const VMDeltaTracker quiet("Quiet", "Level", 1, 0); }
    { const VMDeltaTracker loud("Loading", nullptr, -2, -1); }
    // Nothing is allocated in either scope, so the last argument decides: 0 keeps the first
    // tracker quiet, and -1 lets a change of 0 through. Null names are logged as empty text.
    EXPECT_EQ(log.TakeText(), "ALWAYS DBG;MEM VM: Current status at \"\": 0MB (Textures: 7) \n"
                              "ALWAYS DBG;MEM VM: Delta during \"Loading\": 0 (0MB) (: -2) \n");
}

TEST(StatHandle, HandlesOfOneNameShareARecord) {
    // This handle is gone before the next one is made, so the record must outlive its handles.
    StatHandle("Frames").Get()->value = 5;
    EXPECT_EQ(StatHandle("Frames").Get()->value, 5);
}

TEST(SIMDLevel, IsTheHighestFeatureAndAgreesWithTheKernel) {
    const std::string kernelView = Testing::ReadFile("/proc/cpuinfo");
    // Ordered by level, with the kernel's names and the feature bits of CPUID leaf 1. "pni" is the
    // kernel's name for SSE3. SSE2 is reported in EDX, the others in ECX.
    const std::pair<std::string, int> features[] = {{"sse2", 26},   {"pni", 0},     {"ssse3", 9},
                                                    {"sse4_1", 19}, {"sse4_2", 20}, {"avx", 28}};
    Platform::ProcessorIdentity processor;
    EXPECT_EQ(SIMDLevelOf(processor), 0);
    int level = 0;
    int expected = 0;
    for (const auto& [name, bit] : features) {
        (level == 0 ? processor.featuresEdx : processor.featuresEcx) |= 1U << bit;
        EXPECT_EQ(SIMDLevelOf(processor), ++level);
        // The blanks keep "avx" from matching "avx2".
        if (kernelView.find(" " + name + " ") != std::string::npos)
            expected = level;
    }
    EXPECT_EQ(GetSIMDLevel(), expected);
    EXPECT_EQ(gSIMDLevel, expected);
}

} // namespace
} // namespace Zorv
