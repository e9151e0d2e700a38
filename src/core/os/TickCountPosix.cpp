/*
 * Native millisecond tick count taken from steady_clock.
 */
#include "core/os/TickCount.h"

#include <chrono>

namespace Core {

std::uint64_t TickCountMs() {
    using namespace std::chrono;
    // Truncates toward zero, so 1.9 ms reads as 1.
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace Core
