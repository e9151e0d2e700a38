#include "core/os/Clock.h"

#include <cerrno>
#include <chrono>
#include <time.h>

namespace Core {

double CounterFrequency() {
    using Period = std::chrono::steady_clock::period;
    return static_cast<double>(Period::den) / static_cast<double>(Period::num);
}

std::int64_t ReadCounter() {
    return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void SleepMilliseconds(std::uint32_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal interrupts nanosleep; sleep the rest, as Sleep would.
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

// Real-time scheduling needs privileges; the native build measures at normal priority.
void SetCurrentThreadPriority(ThreadPriority) {}

} // namespace Core
