#include "core/timer/TimerResolution.h"

#include <utility>

namespace Core {

TimerResolution::TimerResolution(QueryFn query, SetFn set) noexcept : queryFn(query), setFn(set) {}

TimerResolution::~TimerResolution() {
    // The last service destroyed: a request still held here would otherwise outlive us.
    Release();
}

bool TimerResolution::Set(uint32_t desiredUnits, uint32_t& actualUnits) {
    if (setFn == nullptr) return false;
    std::lock_guard lock(requestMutex);
    uint32_t reported = 0;
    if (setFn(desiredUnits, 1, &reported) != 0) return false;
    actualUnits = reported;
    // Value before flag: a reader that sees `active` finds the matching value.
    currentUnits.store(reported);
    active.store(true);
    return true;
}

bool TimerResolution::Release() {
    if (setFn == nullptr) return true;
    std::lock_guard lock(requestMutex);
    if (!active.load()) return true;
    uint32_t reported = 0; // the kernel's answer to a withdrawal is of no use
    if (setFn(0, 0, &reported) != 0) return false;
    // Flag before value, the mirror of Set.
    active.store(false);
    currentUnits.store(0);
    return true;
}

void WithdrawTimerRequest(TimerResolution* timer) {
    if (timer != nullptr) timer->Release();
}

std::function<void()> MakeTimerRestore(std::function<TimerResolution*()> getTimer) {
    return [getTimer = std::move(getTimer)] {
        if (getTimer) WithdrawTimerRequest(getTimer());
    };
}

} // namespace Core
