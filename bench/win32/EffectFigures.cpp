// Figures of the effect check and of one best-resolution sweep on this Windows (or Wine):
// what the kernel reports, Quorvane's own Sleep(1) while it holds a request, and the
// Sleep(1) of a helper process that makes none (Quorvane.exe --sleep-probe beside this
// driver when it is there, else this driver in the same mode). Then the system check's
// verdict. The machine is shared: compare medians and ratios, not single runs.
//
//   EffectFigures [samples=200] [rounds=3] [sweepSamples=200]
#include "core/effect/EffectCheck.h"
#include "core/effect/ResolutionSweep.h"
#include "core/effect/SystemFacts.h"
#include "core/effect/TimerScope.h"
#include "core/text/TextConvert.h"
#include "core/timer/TimerResolution.h"
#include "core/timer/TimerUnits.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Prints one row of sleep statistics; the name is padded to 34 characters so that the own and
// helper rows line up column by column.
void PrintStats(const char* who, const Core::SleepStats& s) {
    std::printf("  %-34s n=%4u  mean %7.3f  sd %6.3f  p99 %7.3f  max %7.3f ms\n", who, s.count, s.meanMs,
                s.sdMs, s.p99Ms, s.maxMs);
}

// Takes the vector by value so that sorting leaves the caller's list untouched. With an even count
// it picks the upper of the two middle values (four means give index 2, the third smallest). An
// empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Polls every 20 ms until the predicate holds. There is no timeout, so a worker that never stops
// blocks the driver.
template <typename Pred> void WaitFor(Pred done) {
    while (!done())
        Sleep(20);
}

} // namespace

int main(int argc, char** argv) {
    // The same hidden mode as Quorvane.exe, so the driver can stand in as the helper.
    std::wstring args;
    for (int i = 1; i < argc; ++i)
        args += (i > 1 ? L" " : L"") + Core::Utf8ToWide(argv[i]);
    if (const auto code = Core::RunSleepProbeMode(args))
        return *code;

    // A missing argument gives the fallback. A present one is parsed with atoi and clamped to at
    // least 1, so "0" or non-numeric text gives 1 rather than the fallback (for example,
    // "EffectFigures 0" takes 1 sample).
    const auto number = [&](int i, int fallback) {
        return argc > i ? std::max(1, std::atoi(argv[i])) : fallback;
    };
    const auto samples = static_cast<std::uint32_t>(number(1, 200));
    const int rounds = number(2, 3);
    const auto sweepSamples = static_cast<std::uint32_t>(number(3, 200));

    const std::filesystem::path self = Core::CurrentExecutablePath();
    // When Quorvane.exe is absent, the driver itself serves as the helper through the probe-mode
    // branch above.
    std::filesystem::path helper = self.parent_path() / L"Quorvane.exe";
    if (!std::filesystem::exists(helper))
        helper = self;
    std::printf("helper process: %s\n", Core::WideToUtf8(helper.filename().wstring()).c_str());

    Core::TimerResolution timer;
    std::uint32_t coarsest = 0, finest = 0, current = 0;
    // Read before any Set, so this line shows the kernel's state as other programs left it.
    timer.queryFn(&coarsest, &finest, &current);
    std::printf("kernel before any request: coarsest %.3f  finest %.3f  current %.3f ms\n",
                Core::UnitsToMs(coarsest), Core::UnitsToMs(finest), Core::UnitsToMs(current));

    const Core::TimerScopeVerdict verdict =
        Core::AssessTimerScope(Core::ReadSystemFacts(timer.throttlingOptOut));
    std::printf("system: %s; scope: %s; throttling opt-out: %s\n  %s\n", verdict.productText.c_str(),
                verdict.scopeText.c_str(), verdict.throttlingText.c_str(), verdict.sentence.c_str());

    std::uint32_t actual = 0;
    // A refusal is printed but does not stop the run, so the rounds then measure without a held
    // 0.5 ms request.
    if (!timer.Set(Core::MsToUnits(0.5), actual))
        std::printf("the kernel refused 0.5 ms\n");
    // A round adds to both lists only when its helper probe succeeded. The two vectors therefore
    // stay the same length and paired by round.
    std::vector<double> ownMeans, helperMeans;
    Core::EffectCheck check(timer, Core::MakeSleepProbe(helper.wstring()));
    for (int round = 1; round <= rounds; ++round) {
        check.Start(samples);
        WaitFor([&] { return !check.IsRunning(); });
        const Core::EffectReport r = check.GetReport();
        std::printf("effect check, round %d: held %.3f ms, kernel reports %.3f ms\n", round, r.heldMs,
                    r.reportedMs);
        PrintStats("Quorvane's own Sleep(1)", r.own);
        if (r.probe.ok) {
            PrintStats("helper (no request) Sleep(1)", r.probe.stats);
            ownMeans.push_back(r.own.meanMs);
            helperMeans.push_back(r.probe.stats.meanMs);
        } else {
            std::printf("  helper: %s\n", r.probe.error.c_str());
        }
        std::printf("  %s\n", r.summary.sentence.c_str());
    }
    // The ratio is taken of medians across rounds, not per round. For example, an own median of
    // 1.0 ms and a helper median of 15.6 ms print 15.60.
    if (!ownMeans.empty())
        std::printf("median of means over %zu rounds: own %.3f ms, helper %.3f ms, helper/own %.2f\n",
                    ownMeans.size(), Median(ownMeans), Median(helperMeans),
                    Median(helperMeans) / Median(ownMeans));

    // Only the sample count is set here; the range, step and settle time are the plan's own
    // values, which the header line then prints.
    Core::SweepPlan plan;
    plan.samples = sweepSamples;
    Core::ResolutionSweep sweep(timer);
    sweep.Start(plan, Core::MsToUnits(0.5));
    WaitFor([&] { return !sweep.IsRunning(); });
    const Core::SweepSnapshot s = sweep.GetSnapshot();
    std::printf("sweep %.3f..%.3f ms step %.3f, settle %u ms, %u sleeps per step:\n", plan.fromMs, plan.toMs,
                plan.stepMs, plan.settleMs, plan.samples);
    std::printf("  requested  reported     mean       sd      p99      max   (ms)\n");
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const Core::SweepRow& row = s.rows[i];
        std::printf("  %9.3f  %8.3f  %7.3f  %7.3f  %7.3f  %7.3f%s\n", row.requestedMs, row.reportedMs,
                    row.stats.meanMs, row.stats.sdMs, row.stats.p99Ms, row.stats.maxMs,
                    s.best == i ? "   <- best" : "");
    }
    // Compares the sweep's own account of restoring the request with the timer object's state
    // after it, which still holds the 0.5 ms request set above.
    std::printf("request given back as before: %s (held %s, %.3f ms)\n", s.requestRestored ? "yes" : "no",
                timer.active ? "yes" : "no", Core::UnitsToMs(timer.currentUnits));
    return 0;
}
