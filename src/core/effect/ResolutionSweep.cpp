/*
 * Runs the resolution search on one worker thread and keeps a snapshot that the main thread
 * copies. Start checks the plan, resets the snapshot, records whether a request is held and starts
 * Run. Run calls RunSteps, gives the request back and sets the final state. Cancel signals
 * stopEvent and joins the worker. lifecycleMutex keeps Start, Cancel and destruction apart,
 * rowsMutex guards the snapshot, and running stays true until the restore is done.
 */
#include "core/effect/ResolutionSweep.h"

#include "core/os/WorkerFault.h"
#include "core/timer/TimerResolution.h"
#include "core/timer/TimerUnits.h"

namespace Core {

ResolutionSweep::ResolutionSweep(TimerResolution& timerRef, MeasureFn measureFn)
    : timer(timerRef), measure(std::move(measureFn)) {}

ResolutionSweep::~ResolutionSweep() {
    // Joins the worker before the members it uses are destroyed; destroying a joinable std::thread
    // would call std::terminate.
    Cancel();
}

bool ResolutionSweep::Start(const SweepPlan& plan, std::uint32_t restoreUnits) {
    std::lock_guard lifecycle(lifecycleMutex);
    if (running.load())
        return false;
    // running is false but the thread object is still joinable; assigning a new thread to it would
    // call std::terminate.
    if (worker.joinable())
        worker.join(); // the last sweep ended by itself
    const std::string error = ValidateSweepPlan(plan);
    std::vector<double> steps = SweepSteps(plan);
    {
        std::lock_guard lock(rowsMutex);
        snapshot.error = error;
        // The reason is stored before refusing so GetSnapshot().error can show it; the earlier
        // rows and state stay as they were.
        if (!error.empty())
            return false;
        snapshot.state = SweepState::Running;
        snapshot.plan = plan;
        snapshot.rows.clear();
        snapshot.rows.reserve(steps.size());
        snapshot.totalSteps = steps.size();
        snapshot.best.reset();
        snapshot.currentMs = 0.0;
        // Reset so a refused restore from an earlier sweep does not show during this one.
        snapshot.requestRestored = true;
    }
    // Read here, before the first step changes it.
    const bool heldBefore = timer.active.load();
    if (restoreUnits == 0)
        restoreUnits = timer.currentUnits.load();
    // Cleared first, or a Set left by an earlier Cancel would stop the new sweep at its first
    // wait.
    stopEvent.Reset();
    // Set before the thread exists so IsRunning is true at once; only the worker clears it.
    running.store(true);
    try {
        worker = std::thread(&ResolutionSweep::Run, this, std::move(steps), heldBefore, restoreUnits);
    } catch (...) {
        // Nothing was requested yet: the state is as before, and the tab says why.
        running.store(false);
        std::string why = CurrentExceptionText("The search could not start");
        std::lock_guard lock(rowsMutex);
        snapshot.state = SweepState::Idle;
        snapshot.error = std::move(why);
        return false;
    }
    return true;
}

void ResolutionSweep::Cancel() {
    std::lock_guard lifecycle(lifecycleMutex);
    stopEvent.Set();
    if (worker.joinable())
        worker.join();
}

SweepSnapshot ResolutionSweep::GetSnapshot() const {
    std::lock_guard lock(rowsMutex);
    return snapshot;
}

void ResolutionSweep::Run(std::vector<double> steps, bool heldBefore, std::uint32_t restoreUnits) {
    bool stopped = false;
    std::string failure;
    try {
        stopped = RunSteps(steps);
    } catch (...) {
        failure = CurrentExceptionText("The search stopped");
    }

    // Give the request back exactly as it was found, after a failure too.
    bool restored = false;
    try {
        std::uint32_t actual = 0;
        // heldBefore chooses the restore: make the earlier request again, or withdraw the sweep's
        // own request.
        restored = heldBefore ? timer.Set(restoreUnits, actual) : timer.Release();
    } catch (...) {
        // The first failure is kept, so a step failure is not replaced by a restore failure.
        if (failure.empty())
            failure = CurrentExceptionText("The search could not give its request back");
    }
    try {
        std::lock_guard lock(rowsMutex);
        snapshot.requestRestored = restored;
        snapshot.currentMs = 0.0;
        snapshot.best = BestSweepRow(snapshot.rows);
        // Failure wins over cancel, and cancel wins over finished; a cancelled sweep whose restore
        // throws ends Failed.
        snapshot.state = !failure.empty() ? SweepState::Failed
                         : stopped        ? SweepState::Cancelled
                                          : SweepState::Finished;
        snapshot.error = std::move(failure);
    } catch (...) {
    }
    // Cleared last, even when publishing threw, so Start never overlaps a restore still in
    // progress.
    running.store(false);
}

bool ResolutionSweep::RunSteps(const std::vector<double>& steps) {
    // The plan is copied out once under the lock so the loop does not hold rowsMutex.
    std::uint32_t settleMs = 0;
    std::uint32_t samples = 0;
    {
        std::lock_guard lock(rowsMutex);
        settleMs = snapshot.plan.settleMs;
        samples = snapshot.plan.samples;
    }
    // Polls stopEvent without waiting; measure gets it so a long measurement can stop early.
    const CancelCheck cancelled = [this] { return stopEvent.Wait(0); };
    for (double ms : steps) {
        SweepRow row;
        row.requestedMs = ms;
        std::uint32_t actual = 0;
        // A refused Set still gives a row, with applied false and no statistics.
        row.applied = timer.Set(MsToUnits(ms), actual);
        {
            std::lock_guard lock(rowsMutex);
            snapshot.currentMs = ms;
        }
        if (row.applied) {
            row.reportedMs = UnitsToMs(actual);
            // Let the new interrupt period take hold before timing against it.
            if (stopEvent.Wait(settleMs))
                return true;
            row.stats = measure(samples, cancelled);
        }
        if (cancelled())
            return true; // a row cut short is not a figure of its step
        std::lock_guard lock(rowsMutex);
        snapshot.rows.push_back(row);
    }
    return false;
}

} // namespace Core
