#pragma once
// What moves in the picture the shell built last: the host's frame schedule keeps frames
// coming at full rate while any of it is true (app/FrameSchedule.h).

// What moves in the picture right now; any of it keeps frames coming at full rate.
struct FrameActivity {
    bool readoutEasing = false;  // the resolution readout eases towards a new value
    bool toastShowing = false;   // a toast fades in, shows or fades out
    bool workerRunning = false;  // benchmark, sweep or effect check (live graphs, the live dot)
    bool requestPending = false; // update check, feedback send or elevated change in flight
    bool historyMoving = false;  // the precision history still scrolls a change through
    bool inputHeld = false; // a button held, a text field with its caret, input not yet taken

    bool Any() const {
        return readoutEasing || toastShowing || workerRunning || requestPending || historyMoving || inputHeld;
    }
};
