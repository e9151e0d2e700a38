#include "core/effect/SleepStats.h"

#include "core/os/Clock.h"

#include <algorithm>
#include <cmath>

namespace Core {

SleepStats SummarizeSleeps(std::vector<double>& durationsMs) {
    SleepStats stats;
    if (durationsMs.empty())
        return stats;
    std::sort(durationsMs.begin(), durationsMs.end());
    const std::size_t n = durationsMs.size();
    double sum = 0.0;
    for (double d : durationsMs)
        sum += d;
    stats.count = static_cast<std::uint32_t>(n);
    stats.meanMs = sum / static_cast<double>(n);
    double squares = 0.0;
    for (double d : durationsMs)
        squares += (d - stats.meanMs) * (d - stats.meanMs);
    stats.sdMs = std::sqrt(squares / static_cast<double>(n));
    // Nearest rank, computed in integers so that 99 * n / 100 never lands a hair above a
    // whole number through floating-point error: rank = ceil(99 n / 100), 1-based.
    const std::size_t rank = (99 * n + 99) / 100;
    stats.p99Ms = durationsMs[rank - 1];
    stats.maxMs = durationsMs.back();
    return stats;
}

SleepStats MeasureSleeps(std::uint32_t count, const CancelCheck& cancelled) {
    std::vector<double> durations;
    durations.reserve(count);
    const double frequency = CounterFrequency();
    SetCurrentThreadPriority(ThreadPriority::TimeCritical);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (cancelled && cancelled())
            break;
        // Only the sleep lies between the two reads.
        const std::int64_t before = ReadCounter();
        SleepMilliseconds(1);
        const std::int64_t after = ReadCounter();
        durations.push_back(static_cast<double>(after - before) * 1000.0 / frequency);
    }
    SetCurrentThreadPriority(ThreadPriority::Normal);
    return SummarizeSleeps(durations);
}

} // namespace Core
