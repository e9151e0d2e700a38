#pragma once
// How long the loop waits after a frame, judged on a fine clock (the performance
// counter; GetTickCount64 steps in 15.6 ms on Windows and cannot tell a 7 ms wait from
// none). Present with sync interval 1 normally waits for vertical blank and paces the
// loop by itself: then the loop must not wait again, or it misses the next blank and
// drops every other frame. Where Present did not wait (virtual displays, some remote
// sessions, Wine), the loop holds itself to the display's refresh rate on a steady
// cadence, so that 60, 120 or 144 Hz displays all get one frame per refresh.
// Owns the refresh period and the cadence's next due time. Main thread only.
class FramePacer {
public:
    explicit FramePacer(double refreshHz = 60.0) { SetRefreshRate(refreshHz); }

    // The display's refresh rate; 0 or 1 (the "hardware default" answers) and values
    // outside 24..500 Hz mean 60.
    void SetRefreshRate(double hz);
    double PeriodMs() const { return periodMs; }

    // After Present: the frame began at frameStartMs, Present ran from presentStartMs to
    // presentEndMs (all on the fine clock, ms). Returns how long to wait before the next
    // frame (0: draw at once).
    double AfterPresent(double frameStartMs, double presentStartMs, double presentEndMs);

    // Whether a Present of this length waited for vertical blank.
    bool PresentWaited(double presentMs) const { return presentMs >= 0.25 * periodMs; }

private:
    double periodMs = 1000.0 / 60.0;
    double lastDueMs = -1.0; // when the frame just drawn was due; < 0: no cadence yet
};
