#pragma once
// The best-resolution search: a worker requests each resolution of a plan in turn, waits
// for it to settle, measures Sleep(1) there and publishes one row per step. At the end,
// finished or cancelled, it gives the request back exactly as it found it: the request
// held before the sweep is made again, or, when none was held, the sweep's is withdrawn.
//
// Threads: Start, Cancel, IsRunning and GetSnapshot run on the main thread (GetSnapshot
// each frame); the worker calls TimerResolution::Set/Release, which are safe from any
// thread. Rows are published under rowsMutex, held for one append or one copy.
// While a sweep runs it owns the request: the controller should neither apply nor
// release a resolution meanwhile (or cancel the sweep first), since the sweep restores
// the state it saw at its start.
#include "core/effect/SleepStats.h"
#include "core/effect/SweepPlan.h"
#include "core/os/StopEvent.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace Core {

class TimerResolution;

// Failed: a step threw (the measurement, the timer call); the request was given back all
// the same and `error` says what happened.
enum class SweepState { Idle, Running, Finished, Cancelled, Failed };

struct SweepSnapshot {
    SweepState state = SweepState::Idle;
    SweepPlan plan;
    std::vector<SweepRow> rows; // the steps done so far, in order
    std::size_t totalSteps = 0;
    double currentMs = 0.0; // the request of the step in progress (0 before the first, and once ended)
    // Index into rows of the best step once the sweep has ended (when cancelled: of the
    // rows done); see BestSweepRow.
    std::optional<std::size_t> best;
    bool requestRestored = true; // false: giving the request back was refused by the kernel
    std::string error;           // why the last Start was refused or the sweep failed

    double Progress() const { return totalSteps == 0 ? 0.0 : static_cast<double>(rows.size()) / totalSteps; }
};

class ResolutionSweep {
public:
    // measure: the measurement seam (MeasureSleeps in production).
    explicit ResolutionSweep(TimerResolution& timer, MeasureFn measure = MeasureSleeps);
    ~ResolutionSweep(); // cancels and joins
    ResolutionSweep(const ResolutionSweep&) = delete;
    ResolutionSweep& operator=(const ResolutionSweep&) = delete;

    // Starts a sweep over `plan`. False while one runs, or when the plan is invalid or no
    // thread could be started (the reason is then in GetSnapshot().error). restoreUnits:
    // the request to make again at the end when one is held now (the controller passes
    // MsToUnits of the resolution it applied last, which is what it asked for); 0 means
    // the units the timer reports held.
    bool Start(const SweepPlan& plan, std::uint32_t restoreUnits = 0);
    // Stops a running sweep; when it returns the worker has ended and the request is given
    // back. A no-op when none runs. The rows done so far stay.
    void Cancel();
    bool IsRunning() const { return running.load(); }
    SweepSnapshot GetSnapshot() const;

private:
    void Run(std::vector<double> steps, bool heldBefore, std::uint32_t restoreUnits);
    // The steps; true when cancelled. Throws what the timer or the measurement throws.
    bool RunSteps(const std::vector<double>& steps);

    TimerResolution& timer;
    MeasureFn measure;
    std::atomic<bool> running{false}; // set by Start, cleared by the worker after the restore
    StopEvent stopEvent;
    std::thread worker;
    std::mutex lifecycleMutex; // serialises Start, Cancel and destruction
    mutable std::mutex rowsMutex;
    SweepSnapshot snapshot; // guarded by rowsMutex
};

} // namespace Core
