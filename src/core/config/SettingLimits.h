#pragma once
// The range of every numeric setting, in one place. A value enters through one of three
// doors and each checks it against this table:
//   - the loaders: a value outside its range falls back to the default of its key (the
//     rest of the file still loads);
//   - the interface: a typed value is clamped into its range, a NaN is refused;
//   - Save: a value outside its range (NaN and infinities included) is written as the
//     key's default, so that every file Quorvane writes loads back whole.
// The workers check the plans they are given against the same numbers (SweepPlan.h,
// EffectCheck.h).
//
// | keys                                        | range           | why                            |
// |---------------------------------------------|-----------------|--------------------------------|
// | autoMode_idleResMs, autoMode_gameResMs,     | 0 .. 100 ms     | a timer request: 0 lets the    |
// | lastResolutionMs (outside: 0, nothing is    |                 | kernel choose its finest (and  |
// | requested, not the default 1 ms)            |                 | is "restored" for the last     |
// |                                             |                 | value); Windows' coarsest is   |
// |                                             |                 | 15.625, the sweep reaches 20;  |
// |                                             |                 | past 429496 ms the kernel's    |
// |                                             |                 | 32-bit unit count would wrap   |
// | a profile's resMs                           | any finite      | kept as the file has it, and   |
// |                                             |                 | clamped to what the system     |
// |                                             |                 | supports when it is applied    |
// | ui_windowX, ui_windowY                      | -32768 .. 32767 | window messages carry window   |
// |                                             |                 | positions as 16-bit values     |
// | sweep_fromMs, sweep_toMs                    | 0 .. 20 ms      | the sweep's own bound          |
// | sweep_stepMs                                | 0.0001 .. 20 ms | one kernel unit .. whole range |
// | sweep_settleMs                              | 0 .. 10000 ms   | a pause, not a hang            |
// | sweep_samples (the sweep's per step and the | 10 .. 10000     | fewer say nothing; more take   |
// | effect check's)                             |                 | minutes per step at 15.6 ms    |
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace Core {

struct AppConfig;

template <typename T> struct SettingRange {
    T min;
    T max;

    // False for NaN.
    constexpr bool Contains(T value) const { return value >= min && value <= max; }
    // The nearest value inside the range; nothing for NaN, which has no nearest value.
    constexpr std::optional<T> Clamp(T value) const {
        if (value != value)
            return std::nullopt;
        return value < min ? min : value > max ? max : value;
    }
};

inline constexpr SettingRange<double> kResolutionMsRange{0.0, 100.0};

// A range whose values outside it become a value of their own instead of the key's default.
template <typename T> struct SettingRangeOr {
    SettingRange<T> range;
    T outside;
};
// The request to take again at start: a value outside the range asks for nothing (0, as
// after "Restore Default"), not for the default 1 ms.
inline constexpr SettingRangeOr<double> kLastResolutionMsLimits{kResolutionMsRange, 0.0};
inline constexpr SettingRange<std::int32_t> kWindowPositionRange{-32768, 32767};
inline constexpr SettingRange<double> kSweepBoundMsRange{0.0, 20.0};
inline constexpr SettingRange<double> kSweepStepMsRange{0.0001, 20.0};
inline constexpr SettingRange<std::int32_t> kSweepSettleMsRange{0, 10000};
inline constexpr SettingRange<std::int32_t> kSleepSamplesRange{10, 10000};

// A profile's resMs when its file has none, or one that is not a finite number.
inline constexpr double kDefaultProfileResMs = 0.5;

// Sets every numeric field outside its range to the default of its key.
void KeepWithinLimits(AppConfig& config);

// A profile's resMs as it is kept and written: the value as it is, or kDefaultProfileResMs
// for one that is not finite. Any other value is kept; it is clamped when it is applied.
double ProfileResolutionAsKept(double resMs);

// An int32 key read as `document.value(key, fallback)` reads it (a floating value
// truncated toward zero, false 0, true 1, other types throw the library's type error), but
// a number that no int32 holds gives `fallback` instead of an undefined conversion.
std::int32_t ReadInt32Setting(const nlohmann::json& document, const char* key, std::int32_t fallback);

} // namespace Core
