#include "core/timer/TimerResolution.h"

#include <stdexcept>

// Natively there is no ntdll: the portable logic is tested through the two-function
// constructor, and the production binding fails as it would on a broken Windows.
namespace Core {

TimerResolution::TimerResolution() {
    throw std::runtime_error("Failed to load NtDll timer functions");
}

bool OptOutOfTimerThrottling() { return false; }

} // namespace Core
