#pragma once
// What Sleep(1) really costs: statistics over a run of 1 ms sleeps, each timed with the
// performance counter. Shared by Quorvane's own measurement, the helper process that
// measures on behalf of a program that makes no timer request, and the resolution sweep.
#include <cstdint>
#include <functional>
#include <vector>

namespace Core {

// Durations of whole Sleep(1) calls in milliseconds (not the overshoot): "Sleep(1) takes
// 15.6 ms" is the figure users compare. All fields are 0 when there are no samples.
struct SleepStats {
    std::uint32_t count = 0;
    double meanMs = 0.0;
    double sdMs = 0.0;  // population standard deviation (divided by the count)
    double p99Ms = 0.0; // 99th percentile, nearest rank: the ceil(0.99 * n)-th smallest sample
    double maxMs = 0.0;
};

// Pure: the statistics of the given durations (any order; the vector is sorted in place).
SleepStats SummarizeSleeps(std::vector<double>& durationsMs);

// Polled before each sleep; true ends the measurement early.
using CancelCheck = std::function<bool()>;

// Times `count` calls of Sleep(1) on the calling thread, at time-critical priority for the
// duration (normal priority afterwards), so that the figures show the timer rather than
// the scheduler. Makes no timer request of its own. Returns the statistics of the sleeps
// done; when `cancelled` stops it early, count is below the one asked for.
SleepStats MeasureSleeps(std::uint32_t count, const CancelCheck& cancelled = {});

// The measurement seam of the workers (tests inject a fast, deterministic one).
using MeasureFn = std::function<SleepStats(std::uint32_t count, const CancelCheck& cancelled)>;

} // namespace Core
