#include "app/TrayRetry.h"

#include <algorithm>

void TrayRetry::Started(double nowMs) { startMs = nowMs; }

double TrayRetry::Failed(double nowMs) {
    if (failingSinceMs < 0.0) failingSinceMs = nowMs;
    const double period = nowMs - failingSinceMs < kFastSpanMs ? kFastPeriodMs : kSlowPeriodMs;
    // While the first minute's look is still to come, the next try is not later than it.
    if (!everAdded && !reachabilityDecided) {
        const double untilLook = startMs + kReachableWithinMs - nowMs;
        if (untilLook > 0.0) return std::min(period, untilLook);
    }
    return period;
}

void TrayRetry::Succeeded() {
    failingSinceMs = -1.0;
    everAdded = true;
}

bool TrayRetry::ShowWindowNow(double nowMs, bool windowVisible) {
    if (reachabilityDecided || everAdded || nowMs - startMs < kReachableWithinMs) return false;
    reachabilityDecided = true;
    return !windowVisible;
}
