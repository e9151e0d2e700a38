#pragma once
// What the window does when its graphics device goes away (driver update, GPU reset, a
// laptop switching GPUs, a remote-desktop session): Present or ResizeBuffers report the
// device removed or reset, and every object made from it is dead. The device, swap chain
// and the renderer's objects are made again; when that fails (no adapter for a moment),
// it is tried again later, with growing pauses, instead of drawing into nothing at the
// full frame rate. Nothing else of the program (timer, game monitor, tray) notices.
// Owns whether the device is lost and the pause before the next attempt; the recreation
// itself is the host's callback. Main thread only.
#include <cstdint>
#include <functional>

enum class PresentOutcome {
    Shown,      // drawn (or the result needs no action)
    Occluded,   // nothing visible: DXGI_STATUS_OCCLUDED
    DeviceLost, // removed, reset, hung or a driver error: the device must be made again
};

// The outcome of an HRESULT from Present or ResizeBuffers.
PresentOutcome ClassifyPresent(std::int32_t hr);

class DeviceRecovery {
public:
    // Releases the dead objects and makes new ones; true when drawing can go on.
    std::function<bool()> recreate;

    static constexpr double kFirstPauseMs = 250.0;
    static constexpr double kLongestPauseMs = 8000.0;

    // Reports the result of Present or ResizeBuffers at nowMs. A lost device is made
    // again at once (one attempt). Returns the outcome.
    PresentOutcome Report(std::int32_t hr, double nowMs);
    // While lost: tries again when the pause has passed. Returns the milliseconds until
    // the next attempt (0 when the device is back).
    double Poll(double nowMs);

    bool Lost() const { return lost; }
    double NextAttemptMs() const { return nextAttemptMs; }

private:
    void Attempt(double nowMs);

    bool lost = false;
    double pauseMs = kFirstPauseMs;
    double nextAttemptMs = 0.0;
};
