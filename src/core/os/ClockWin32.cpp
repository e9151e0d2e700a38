/*
 * Windows clock: the performance counter's frequency and ticks, a plain Sleep, and a switch
 * between normal and time-critical thread priority.
 */
#include "core/os/Clock.h"

#include <windows.h>

namespace Core {

double CounterFrequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    // Seconds are a ReadCounter difference divided by this value; for example, 30,000 ticks at
    // 10,000,000 per second is 3 ms.
    return static_cast<double>(frequency.QuadPart);
}

std::int64_t ReadCounter() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void SleepMilliseconds(std::uint32_t ms) { Sleep(ms); }

void SetCurrentThreadPriority(ThreadPriority priority) {
    SetThreadPriority(GetCurrentThread(),
                      priority == ThreadPriority::TimeCritical ? THREAD_PRIORITY_TIME_CRITICAL
                                                               : THREAD_PRIORITY_NORMAL);
}

} // namespace Core
