#pragma once
// The resolution sweep's plan, its rows and the choice of the best step: pure logic,
// shared by the worker (ResolutionSweep.h) and the interface.
#include "core/effect/SleepStats.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Core {

inline constexpr std::size_t kMaxSweepSteps = 200;
// Two figures closer than this count as equal when choosing the best step: below the
// noise of a Sleep(1) on any machine, so the choice does not hang on a random microsecond.
inline constexpr double kSweepTieMs = 0.010;

struct SweepPlan {
    double fromMs = 0.500; // first requested resolution
    double toMs = 0.600;   // last (inclusive)
    double stepMs = 0.010;
    std::uint32_t settleMs = 250; // pause after each request before measuring
    std::uint32_t samples = 200;  // Sleep(1) calls measured per step
};

// Whether a number of Sleep(1) calls to measure lies within kSleepSamplesRange (shared by
// the sweep, per step, and the effect check).
bool SampleCountAllowed(std::uint32_t samples);

// The plan from the settings' fields (sweep_fromMs ... sweep_samples); a negative count
// becomes 0, which validation then rejects.
SweepPlan MakeSweepPlan(double fromMs, double toMs, double stepMs, std::int32_t settleMs,
                        std::int32_t samples);

// Empty when the plan can run; otherwise what is wrong, in a sentence for the interface.
// Limits (those of the settings, SettingLimits.h): 0 < from <= to <= 20 ms, step >= 0.0001
// ms (one kernel unit), at most kMaxSweepSteps steps, 10 to 10000 samples, a settle pause of
// at most 10 s.
std::string ValidateSweepPlan(const SweepPlan& plan);

// The requested resolutions in ms: from + i * step (computed from the index, so errors do
// not add up) while not beyond `to` (with a tolerance of a millionth of a step), each
// rounded to whole kernel units. Empty when the plan is not valid.
std::vector<double> SweepSteps(const SweepPlan& plan);

struct SweepRow {
    double requestedMs = 0.0;
    double reportedMs = 0.0; // what the kernel reported in force after the request
    bool applied = false;    // false: the kernel refused the request; no figures
    SleepStats stats;
};

// The best step, by the most precise sleep: among the applied rows with figures, those
// whose p99 lies within tieMs of the lowest p99; among them, those whose mean lies within
// tieMs of their lowest mean; among those, the coarsest request (it costs the least power
// for the same precision). Nothing when no row has figures.
std::optional<std::size_t> BestSweepRow(const std::vector<SweepRow>& rows, double tieMs = kSweepTieMs);

} // namespace Core
