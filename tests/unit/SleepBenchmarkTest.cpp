/*
 * Checks the sleep benchmark's statistics, its 256-sample window and how Start and Stop treat it.
 * Exact statistics come from a subclass that exposes AddSample, so samples can be fed without any
 * timing; the other tests run the real worker with Start(1.0) and poll GetStats until enough
 * samples have arrived. The window tests rely on Stop leaving the history in place and on Start
 * emptying it. The last test calls Start and Stop from two threads at once and expects the
 * benchmark to end stopped.
 */
#include "core/bench/SleepBenchmark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Reaches the same append the worker uses, so the statistics can be fed exact samples.
class FedBenchmark : public Core::SleepBenchmark {
public:
    using SleepBenchmark::AddSample;
};

// Waits until the worker has kept at least `count` samples; false after a generous time.
bool WaitForSamples(const Core::SleepBenchmark& benchmark, std::uint64_t count) {
    // The 30 s deadline only bounds a worker that never delivers; on a normal run the loop ends as
    // soon as the count is reached, checking every 5 ms.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (benchmark.GetStats().sampleCount < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The expected rates fit 1e6 / (1000 + meanUs): the steady mean of 1000 gives 1e6 / 2000 = 500 Hz,
// and {0, 200} with mean 100 gives 1e6 / 1100 = 1000 / 1.1. A sample of -50 is counted as 0, so
// {-50, 100} acts as {0, 100}: mean 50, deviation 50.
TEST(SleepBenchmark, StatisticsTable) {
    const struct {
        const char* what;
        std::vector<double> samples;
        double meanUs, jitterUs, rateHz;
        std::uint64_t count;
    } cases[] = {
        {"no samples", {}, 0.0, 0.0, 0.0, 0},
        {"steady", {1000, 1000, 1000}, 1000.0, 0.0, 500.0, 3},
        {"population deviation", {0, 200}, 100.0, 100.0, 1000.0 / 1.1, 2},
        {"early returns count as 0", {-50, 100}, 50.0, 50.0, 1000.0 / 1.05, 2},
    };
    // Each case gets a fresh benchmark, so no sample from an earlier case reaches its statistics.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FedBenchmark benchmark;
        for (double sample : c.samples) benchmark.AddSample(sample);
        const Core::BenchmarkStats stats = benchmark.GetStats();
        EXPECT_DOUBLE_EQ(stats.meanUs, c.meanUs);
        EXPECT_DOUBLE_EQ(stats.jitterUs, c.jitterUs);
        // The rate is compared within 1e-9 because the expected values are quotients such as 1000
        // / 1.05, which need not match to the last bit.
        EXPECT_NEAR(stats.rateHz, c.rateHz, 1e-9);
        EXPECT_EQ(stats.sampleCount, c.count);
    }
}

TEST(SleepBenchmark, KeepsTheNewest256OldestFirst) {
    FedBenchmark benchmark;
    // The 300 samples 0..299 overflow the 256-slot window by 44, so the oldest kept is 44 and
    // history[i] must equal 44 + i.
    for (int i = 0; i < 300; ++i) benchmark.AddSample(i);
    EXPECT_EQ(benchmark.GetStats().sampleCount, 256u);
    const std::vector<float> history = benchmark.GetHistory();
    ASSERT_EQ(history.size(), 256u);
    for (size_t i = 0; i < history.size(); ++i) EXPECT_EQ(history[i], static_cast<float>(44 + i));
}

TEST(SleepBenchmark, MeasuresRealSleeps) {
    Core::SleepBenchmark benchmark;
    EXPECT_FALSE(benchmark.IsRunning());
    benchmark.Start(1.0);
    EXPECT_TRUE(benchmark.IsRunning());
    ASSERT_TRUE(WaitForSamples(benchmark, 20));
    benchmark.Stop();
    EXPECT_FALSE(benchmark.IsRunning());
    const Core::BenchmarkStats stats = benchmark.GetStats();
    const std::vector<float> history = benchmark.GetHistory();
    // Both are read after Stop, when IsRunning is already false, so the history length and the
    // count must agree.
    EXPECT_EQ(history.size(), stats.sampleCount);
    EXPECT_GE(stats.meanUs, 0.0);
    EXPECT_GT(stats.rateHz, 0.0);
    // With samples of zero or more, the table's formula gives at most 1e6 / 1000 = 1000 Hz.
    EXPECT_LE(stats.rateHz, 1000.0);
    EXPECT_TRUE(std::all_of(history.begin(), history.end(), [](float s) { return s >= 0.0f; }));
}

TEST(SleepBenchmark, StartWhileRunningKeepsTheSamples) {
    Core::SleepBenchmark benchmark;
    benchmark.Start(1.0);
    ASSERT_TRUE(WaitForSamples(benchmark, 10));
    benchmark.Start(1.0); // running: ignored, nothing emptied
    // The bound is "at least 10" because the worker may have added more since the wait; a lower
    // count would mean the second Start emptied the window.
    EXPECT_GE(benchmark.GetStats().sampleCount, 10u);
    benchmark.Stop();
}

TEST(SleepBenchmark, StopKeepsTheLastWindowUntilTheNextStart) {
    FedBenchmark benchmark;
    benchmark.Start(1.0);
    ASSERT_TRUE(WaitForSamples(benchmark, 5));
    benchmark.Stop();
    const std::vector<float> window = benchmark.GetHistory();
    EXPECT_GE(window.size(), 5u);
    EXPECT_EQ(benchmark.GetHistory(), window); // nothing measures any more

    // A marker no real sleep reaches (1000 s late) shows whether Start emptied the window.
    benchmark.AddSample(1e9);
    // 1e9 is exactly representable as a float, so the marker can be compared with ==.
    EXPECT_EQ(benchmark.GetHistory().back(), 1e9f);
    benchmark.Start(1.0);
    // The history is read right after Start, before Stop, and must already lack the marker.
    const std::vector<float> fresh = benchmark.GetHistory();
    benchmark.Stop();
    EXPECT_EQ(std::find(fresh.begin(), fresh.end(), 1e9f), fresh.end());
}

TEST(SleepBenchmark, OverlappingStartAndStopAreClean) {
    Core::SleepBenchmark benchmark;
    // With seeds 0 and 1 the threads call Stop on different iterations (i % 3 == 0 versus i % 3 ==
    // 2), so a Start on one thread can meet a Stop on the other.
    auto storm = [&benchmark](int seed) {
        for (int i = 0; i < 100; ++i) {
            if ((i + seed) % 3 == 0) {
                benchmark.Stop();
            } else {
                benchmark.Start(1.0);
            }
            (void)benchmark.GetStats();
            (void)benchmark.GetHistory();
        }
    };
    std::thread first(storm, 0);
    std::thread second(storm, 1);
    first.join();
    second.join();
    // This Stop runs after both joins, so whichever call came last, the benchmark must end
    // stopped.
    benchmark.Stop();
    EXPECT_FALSE(benchmark.IsRunning());
}

} // namespace
