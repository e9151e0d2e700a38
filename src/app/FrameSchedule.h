#pragma once
// When the visible window's next frame is due. A picture nobody touches and nothing moves
// in is not drawn again: the loop waits for messages instead, which on a laptop is the
// difference between an idle window costing nothing and one costing as much as a game's
// menu. Frames are drawn
//   - at once after any window message (input, activation, size, a game event, a tray
//     command), and for a few frames more: hover and activation states, and clicks the
//     interface library spreads over two frames, need them;
//   - at full rate while something moves (the eased readout, a toast's fade, a running
//     benchmark, sweep or effect check, a pending network or elevated request);
//   - once when something shown changed on its own: the loop samples such things (the
//     resolution in force, which another program can change; worker results) on a slow
//     tick and marks the frame dirty when a sample differs from what was drawn.
// Times are milliseconds on one steady clock (the loop's NowMs; tests pass their own).
// Main thread only.
#include "ui/FrameActivity.h"

#include <limits>

// What the loop does next.
struct FrameStep {
    bool sample = false; // sample what changes on its own before deciding to draw
    bool draw = false;   // draw a frame now
    // Otherwise: wait for messages at most this long (a message ends the wait at once).
    double waitMs = std::numeric_limits<double>::infinity();
};

class FrameSchedule {
public:
    // Frames drawn after a message, the first included.
    static constexpr int kFramesAfterInput = 4;
    // The slow tick for what changes without a message: about four times a second.
    static constexpr double kSampleIntervalMs = 250.0;

    // A window message arrived: draw at once, then a few frames more.
    void Input() { framesOwed = kFramesAfterInput; }
    // Something shown changed (a state change of the controller, a sample that differs
    // from the last frame drawn): draw once.
    void MarkDirty() { dirty = true; }
    bool Dirty() const { return dirty; }

    // A frame was drawn at nowMs; activity is what moves in it.
    void Drawn(double nowMs, const FrameActivity& activity);
    // The loop sampled at nowMs.
    void Sampled(double nowMs) { lastSampleMs = nowMs; }

    // The next step at nowMs.
    FrameStep Next(double nowMs) const;

private:
    int framesOwed = 1; // the first frame is always drawn
    bool dirty = false;
    bool moving = false; // the last frame drawn had something moving in it
    double lastSampleMs = -std::numeric_limits<double>::infinity();
};
