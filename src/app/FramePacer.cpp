#include "app/FramePacer.h"

void FramePacer::SetRefreshRate(double hz) {
    if (!(hz >= 24.0 && hz <= 500.0)) hz = 60.0;
    periodMs = 1000.0 / hz;
}

double FramePacer::AfterPresent(double frameStartMs, double presentStartMs, double presentEndMs) {
    if (PresentWaited(presentEndMs - presentStartMs)) {
        lastDueMs = -1.0; // vertical blank sets the cadence
        return 0.0;
    }
    // Keep the cadence of the frames before when this one started on time (a late wake-up
    // is made up on the next frame); a frame that started a whole period late begins a
    // new cadence instead of rushing to catch up.
    const bool onCadence = lastDueMs >= 0.0 && frameStartMs - lastDueMs < periodMs;
    const double dueMs = (onCadence ? lastDueMs : frameStartMs) + periodMs;
    lastDueMs = dueMs;
    return dueMs > presentEndMs ? dueMs - presentEndMs : 0.0;
}
