#include "app/FrameSchedule.h"

#include <algorithm>

void FrameSchedule::Drawn(double nowMs, const FrameActivity& activity) {
    if (framesOwed > 0)
        --framesOwed;
    dirty = false;
    moving = activity.Any();
    // A frame shows the state of its moment: the next sample is due a tick later.
    lastSampleMs = std::max(lastSampleMs, nowMs);
}

FrameStep FrameSchedule::Next(double nowMs) const {
    FrameStep step;
    const double sinceSample = nowMs - lastSampleMs;
    if (framesOwed > 0 || dirty || moving) {
        step.draw = true;
        // Frames at full rate sample as they draw (the frame reads the timer itself), so
        // only a stretch without frames needs the tick.
        return step;
    }
    if (sinceSample >= kSampleIntervalMs) {
        step.sample = true;
        return step;
    }
    step.waitMs = kSampleIntervalMs - sinceSample;
    return step;
}
