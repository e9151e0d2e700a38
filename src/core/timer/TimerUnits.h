#pragma once
// Unit rules shared by every place that talks about the timer resolution.
// The kernel counts in unsigned 32-bit units of 100 ns (10000 units = 1 ms); the rest of
// the program speaks milliseconds as double. None of these allocate.
#include <cstdint>

namespace Core {

// ms * 10000 + 0.5 truncated toward zero as a signed 64-bit value, of which the low
// 32 bits go to the kernel: half up for the non-negative values the program uses.
// A NaN or a value outside the 64-bit range (a hand-edited profile, say) would make the
// conversion undefined, so NaN gives 0 and the ends of the range saturate.
constexpr uint32_t MsToUnits(double ms) noexcept {
    const double scaled = ms * 10000.0 + 0.5;
    if (scaled != scaled) return 0;
    if (scaled >= 9223372036854775808.0) return static_cast<uint32_t>(INT64_MAX & 0xFFFFFFFF);
    if (scaled <= -9223372036854775808.0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(scaled)) & 0xFFFFFFFFu);
}

// Shown with "%.3f".
constexpr double UnitsToMs(uint32_t units) noexcept { return units / 10000.0; }

// Timer interrupts per second for a resolution; shown with "%.0f". 0 units gives 0.
constexpr double InterruptRateHz(uint32_t units) noexcept {
    return units == 0 ? 0.0 : 10000000.0 / units;
}

} // namespace Core
