/*
 * Runs the effect check on one worker thread. Start checks the sample count, resets the report and
 * launches Run, which calls Measure, publishes the result under reportMutex and clears running
 * last. Measure records the timer request and the kernel's reported resolution, times this
 * process's sleeps, then the helper's, and reads them together with CompareEffect. Cancel sets the
 * stop event and joins, and lifecycleMutex keeps Start and Cancel from overlapping.
 */
#include "core/effect/EffectCheck.h"

#include "core/effect/SweepPlan.h"
#include "core/os/WorkerFault.h"
#include "core/timer/TimerResolution.h"
#include "core/timer/TimerUnits.h"

#include <algorithm>
#include <cstdio>

namespace Core {
namespace {

// Two decimals, so 1.0 becomes "1.00 ms"; snprintf cuts off whatever does not fit the 32 bytes.
std::string Ms(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", ms);
    return text;
}

} // namespace

ProbeFn MakeSleepProbe(std::wstring exePath) {
    return [exePath = std::move(exePath)](std::uint32_t count, const CancelCheck& cancelled) {
        // In 64 bits and capped, so that no count can wrap the time-out around to a short one.
        const std::uint64_t timeoutMs = 20000 + std::uint64_t{count} * 50;
        // For example, 1000 sleeps give 20000 + 1000 * 50 = 70000 ms, and the min caps any larger
        // sum at UINT32_MAX.
        return RunSleepProbe(exePath, count, static_cast<std::uint32_t>(std::min<std::uint64_t>(timeoutMs, UINT32_MAX)),
                             cancelled);
    };
}

EffectSummary CompareEffect(const EffectReport& r) {
    EffectSummary s;
    if (!r.probe.ok) {
        s.sentence = "No figures from the helper process: " + r.probe.error;
        return s;
    }
    const double own = r.own.meanMs;
    const double other = r.probe.stats.meanMs;
    // The allowance is the larger of 0.25 ms and a quarter of the own mean: with an own mean of
    // 0.8 ms the helper may reach 1.05 ms, and with 16.0 ms it may reach 20.0 ms.
    s.reachesOthers = other <= own + std::max(0.25, own * 0.25);
    const std::string figures =
        " (Sleep(1): " + Ms(own) + " here, " + Ms(other) + " for a program that never asks).";
    if (!r.requestHeld) {
        s.sentence = "Quorvane holds no timer request now, so both measure the system as it is" + figures;
    } else if (s.reachesOthers) {
        s.sentence = "The setting reaches programs that never ask for a finer timer" + figures;
    } else {
        s.sentence =
            "The setting only helps Quorvane itself: a game that never asks for a finer timer gains nothing" +
            figures;
    }
    return s;
}

EffectCheck::EffectCheck(TimerResolution& timerRef, ProbeFn probeFn, MeasureFn measureFn)
    : timer(timerRef), probe(std::move(probeFn)), measure(std::move(measureFn)) {}

EffectCheck::~EffectCheck() {
    Cancel();
}

bool EffectCheck::Start(std::uint32_t samples) {
    std::lock_guard lifecycle(lifecycleMutex);
    // A finished worker is joined here because assigning to a joinable std::thread would terminate
    // the program.
    if (running.load())
        return false;
    if (worker.joinable())
        worker.join();
    if (!SampleCountAllowed(samples)) {
        // Refused before anything is allocated: a count from a bad setting would otherwise
        // reserve room for billions of samples on the worker.
        std::lock_guard lock(reportMutex);
        report.error = "The check measures 10 to 10000 sleeps: set \"Sleeps per step\" on the Best Resolution tab.";
        return false;
    }
    {
        std::lock_guard lock(reportMutex);
        report = EffectReport{};
        report.state = EffectState::Running;
    }
    // running is set before the thread exists, so IsRunning is true at once, and Run clears it as
    // its last step.
    stopEvent.Reset();
    running.store(true);
    try {
        worker = std::thread(&EffectCheck::Run, this, samples);
    } catch (...) {
        running.store(false);
        std::string why = CurrentExceptionText("The check could not start");
        std::lock_guard lock(reportMutex);
        report.state = EffectState::Idle;
        report.error = std::move(why);
        return false;
    }
    return true;
}

void EffectCheck::Cancel() {
    std::lock_guard lifecycle(lifecycleMutex);
    stopEvent.Set();
    if (worker.joinable())
        worker.join();
}

EffectReport EffectCheck::GetReport() const {
    std::lock_guard lock(reportMutex);
    return report;
}

void EffectCheck::Run(std::uint32_t samples) {
    EffectReport local;
    try {
        Measure(samples, local);
    } catch (...) {
        // What was measured before stays; the tab shows why the rest is missing.
        local.state = EffectState::Failed;
        local.error = CurrentExceptionText("The check failed");
    }
    // Nothing may escape the thread function, because that would terminate the program; running is
    // cleared either way.
    try {
        std::lock_guard lock(reportMutex);
        report = std::move(local);
    } catch (...) {
    }
    running.store(false);
}

void EffectCheck::Measure(std::uint32_t samples, EffectReport& local) {
    const CancelCheck cancelled = [this] { return stopEvent.Wait(0); };
    local.state = EffectState::Running;
    local.requestHeld = timer.active.load();
    local.heldMs = local.requestHeld ? UnitsToMs(timer.currentUnits.load()) : 0.0;
    std::uint32_t coarsest = 0, finest = 0, current = 0;
    // Only a zero return from the query marks the kernel's figures as valid.
    if (timer.queryFn != nullptr && timer.queryFn(&coarsest, &finest, &current) == 0) {
        local.reportedValid = true;
        local.reportedMs = UnitsToMs(current);
    }
    {
        // Publishes the timer figures before the long measurements, so the interface shows them
        // while the sleeps run.
        std::lock_guard lock(reportMutex);
        report = local;
    }

    local.own = measure(samples, cancelled);
    if (!cancelled()) {
        {
            std::lock_guard lock(reportMutex);
            report.own = local.own;
        }
        local.probe = probe(samples, cancelled);
    }
    // A check cancelled at any point ends as Cancelled and has no summary; the figures already
    // taken stay in the report.
    const bool stopped = cancelled();
    if (!stopped)
        local.summary = CompareEffect(local);
    local.state = stopped ? EffectState::Cancelled : EffectState::Done;
}

} // namespace Core
