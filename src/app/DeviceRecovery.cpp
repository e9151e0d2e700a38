/*
 * Sorts Present and ResizeBuffers results into outcomes and runs device recovery. Report starts it
 * with one immediate attempt, Poll retries once the due time has passed, and Attempt doubles the
 * pause after each failure, capped at the longest pause. For example, a failure at 0 ms schedules
 * the next try at 250; a failure then schedules 750, then 1750, and the pause stops growing at
 * 8000.
 */
#include "app/DeviceRecovery.h"

#include <algorithm>

namespace {
// DXGI's codes, as their unsigned HRESULT bit patterns.
constexpr std::uint32_t kStatusOccluded = 0x087A0001;
constexpr std::uint32_t kDeviceRemoved = 0x887A0005;
constexpr std::uint32_t kDeviceHung = 0x887A0006;
constexpr std::uint32_t kDeviceReset = 0x887A0007;
constexpr std::uint32_t kDriverInternalError = 0x887A0020;
} // namespace

PresentOutcome ClassifyPresent(std::int32_t hr) {
    const auto code = static_cast<std::uint32_t>(hr);
    switch (code) {
    case kStatusOccluded: return PresentOutcome::Occluded;
    case kDeviceRemoved:
    case kDeviceHung:
    case kDeviceReset:
    case kDriverInternalError: return PresentOutcome::DeviceLost;
    default: return PresentOutcome::Shown;
    }
}

PresentOutcome DeviceRecovery::Report(std::int32_t hr, double nowMs) {
    const PresentOutcome outcome = ClassifyPresent(hr);
    // A second lost report while already lost neither resets the pause nor retries early; Poll
    // alone schedules retries.
    if (outcome != PresentOutcome::DeviceLost || lost) return outcome;
    lost = true;
    pauseMs = kFirstPauseMs;
    Attempt(nowMs);
    return outcome;
}

double DeviceRecovery::Poll(double nowMs) {
    if (!lost) return 0.0;
    if (nowMs >= nextAttemptMs) Attempt(nowMs);
    // Returns 0 when this call's attempt brought the device back.
    return lost ? std::max(0.0, nextAttemptMs - nowMs) : 0.0;
}

void DeviceRecovery::Attempt(double nowMs) {
    // An unset recreate counts as a failed attempt, so the device stays lost and backs off.
    if (recreate && recreate()) {
        lost = false;
        return;
    }
    nextAttemptMs = nowMs + pauseMs;
    pauseMs = std::min(pauseMs * 2.0, kLongestPauseMs);
}
