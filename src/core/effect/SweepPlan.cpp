/*
 * Checks a resolution sweep's settings, expands a valid plan into its requested resolutions and
 * picks the best measured row. MakeSweepPlan turns negative counts into 0 so that
 * ValidateSweepPlan rejects them. SweepSteps validates first and returns nothing for a bad plan,
 * so StepCount only counts steps over a finite, positive, ordered range with a step of at least
 * 0.0001 ms. BestSweepRow narrows the rows in three passes over the same vector: the lowest p99,
 * then the lowest mean among the near ties, then the coarsest request.
 */
#include "core/effect/SweepPlan.h"

#include "core/config/SettingLimits.h"
#include "core/timer/TimerUnits.h"

#include <cmath>

namespace Core {
namespace {

// The 1e-6 added before flooring keeps an end that lies exactly on a step. For 0.5 to 0.6 by 0.01,
// the quotient comes out as 9.999999999999998; the tolerance makes it 10, so there are 11 steps,
// 0.50 through 0.60.
std::size_t StepCount(const SweepPlan& plan) {
    return static_cast<std::size_t>(std::floor((plan.toMs - plan.fromMs) / plan.stepMs + 1e-6)) + 1;
}

} // namespace

bool SampleCountAllowed(std::uint32_t samples) {
    return samples >= static_cast<std::uint32_t>(kSleepSamplesRange.min) &&
           samples <= static_cast<std::uint32_t>(kSleepSamplesRange.max);
}

SweepPlan MakeSweepPlan(double fromMs, double toMs, double stepMs, std::int32_t settleMs,
                        std::int32_t samples) {
    // Zero and negative values both become 0u; casting a negative int32 directly would wrap to a
    // huge count.
    const auto count = [](std::int32_t v) { return v > 0 ? static_cast<std::uint32_t>(v) : 0u; };
    return SweepPlan{fromMs, toMs, stepMs, count(settleMs), count(samples)};
}

// The checks run in order and the first failure's text is returned. The finiteness test comes
// first because NaN fails every comparison and would slip past the range checks.
std::string ValidateSweepPlan(const SweepPlan& plan) {
    if (!std::isfinite(plan.fromMs) || !std::isfinite(plan.toMs) || !std::isfinite(plan.stepMs))
        return "The sweep's range must be numbers.";
    if (plan.fromMs <= 0.0)
        return "The sweep must start above 0 ms.";
    if (plan.toMs < plan.fromMs)
        return "The sweep's end must not lie below its start.";
    // The limits of the settings (SettingLimits.h), which the texts below name.
    static_assert(kSweepBoundMsRange.max == 20.0 && kSweepStepMsRange.min == 0.0001);
    static_assert(kSleepSamplesRange.min == 10 && kSleepSamplesRange.max == 10000);
    static_assert(kSweepSettleMsRange.max == 10000);
    if (plan.toMs > kSweepBoundMsRange.max)
        return "The sweep must end at 20 ms or below.";
    if (plan.stepMs < kSweepStepMsRange.min)
        return "The step must be at least 0.0001 ms.";
    // This is reached only after step >= 0.0001 and to <= 20, so the quotient stays near 200000
    // and the cast cannot overflow.
    if (StepCount(plan) > kMaxSweepSteps)
        return "The sweep would take more than " + std::to_string(kMaxSweepSteps) +
               " steps; use a larger step.";
    if (!SampleCountAllowed(plan.samples))
        return "Measure between 10 and 10000 sleeps per step.";
    if (plan.settleMs > static_cast<std::uint32_t>(kSweepSettleMsRange.max))
        return "The settling pause must not exceed 10000 ms.";
    return {};
}

std::vector<double> SweepSteps(const SweepPlan& plan) {
    std::vector<double> steps;
    if (!ValidateSweepPlan(plan).empty())
        return steps;
    const std::size_t count = StepCount(plan);
    steps.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double ms = plan.fromMs + static_cast<double>(i) * plan.stepMs;
        steps.push_back(UnitsToMs(MsToUnits(ms)));
    }
    return steps;
}

std::optional<std::size_t> BestSweepRow(const std::vector<SweepRow>& rows, double tieMs) {
    // A refused request, or one with no samples, has p99 and mean still 0 and would otherwise win
    // every comparison.
    const auto usable = [](const SweepRow& r) { return r.applied && r.stats.count > 0; };
    std::optional<double> lowestP99;
    for (const SweepRow& r : rows)
        if (usable(r) && (!lowestP99 || r.stats.p99Ms < *lowestP99))
            lowestP99 = r.stats.p99Ms;
    if (!lowestP99)
        return std::nullopt;

    // The tolerance is inclusive. With p99s of 1.020, 1.025 and 1.050 and a tolerance of 0.010,
    // the first two count as near.
    const auto nearP99 = [&](const SweepRow& r) { return usable(r) && r.stats.p99Ms <= *lowestP99 + tieMs; };
    double lowestMean = 0.0;
    // The flag stands in for a missing start value, since 0.0 would undercut every real mean.
    bool first = true;
    for (const SweepRow& r : rows)
        if (nearP99(r) && (first || r.stats.meanMs < lowestMean)) {
            lowestMean = r.stats.meanMs;
            first = false;
        }

    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SweepRow& r = rows[i];
        if (!nearP99(r) || r.stats.meanMs > lowestMean + tieMs)
            continue;
        // Only a strictly larger request replaces the current best, so among equal requests the
        // first index wins. With near rows at 0.50 and 0.60 ms, the 0.60 row is chosen.
        if (!best || r.requestedMs > rows[*best].requestedMs)
            best = i;
    }
    return best;
}

} // namespace Core
