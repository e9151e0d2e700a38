#pragma once
// The clock, sleep and thread-priority calls the workers measure and wait with.
// Windows: the performance counter, Sleep and SetThreadPriority. Natively: steady_clock,
// nanosleep, and no priority change (raising it needs privileges a test machine lacks).
#include <cstdint>

namespace Core {

enum class ThreadPriority { Normal, TimeCritical };

// Ticks per second of ReadCounter.
double CounterFrequency();
// A monotonic tick count; only differences mean anything.
std::int64_t ReadCounter();
// Suspends the calling thread for about ms milliseconds (at the system timer's grain).
void SleepMilliseconds(std::uint32_t ms);
// Best effort: the result is not reported, because the benchmark measures either way.
void SetCurrentThreadPriority(ThreadPriority priority);

} // namespace Core
