#pragma once
// State the Dashboard keeps between frames. Plain data with no interface-library types,
// so that the shell's header holds it without pulling the library in.
#include <cstdint>

namespace Ui {

// The precision history graph: the level of the displayed resolution (0 coarsest ..
// 1 finest), one sample each 80 ms, the latest 120 samples (9.6 s). It lives for the
// whole run and is never reset or saved. It is sampled only while the Dashboard is drawn,
// so the graph pauses on other pages and while the window is hidden.
struct PrecisionHistory {
    static constexpr std::uint32_t kCount = 120;
    static constexpr std::uint64_t kIntervalMs = 80;

    float samples[kCount] = {};
    std::uint32_t head = 0;           // next slot to write, which holds the oldest sample
    std::uint64_t lastSampleTick = 0; // ms (Core::TickCountMs) of the last sample

    // Records level when at least kIntervalMs passed since the last sample; returns
    // whether it did.
    bool Sample(std::uint64_t nowMs, float level) {
        if (nowMs - lastSampleTick < kIntervalMs) return false;
        samples[head] = level;
        head = (head + 1) % kCount;
        lastSampleTick = nowMs;
        return true;
    }

    // Whether every sample equals the newest: the graph then looks the same when it
    // scrolls, and nothing in it moves.
    bool Settled() const {
        const float newest = At(kCount - 1);
        for (float s : samples)
            if (s != newest) return false;
        return true;
    }

    // Sample i counted from the oldest (0) to the newest (kCount - 1).
    float At(std::uint32_t i) const { return samples[(head + i) % kCount]; }
};

} // namespace Ui
