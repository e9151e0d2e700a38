#pragma once
// Whether the timer setting really helps: what the kernel reports, what Quorvane's own
// Sleep(1) gets, and what a program that never asks gets (measured by the helper process,
// SleepProbe.h). One worker runs the two measurements one after the other, so that they do
// not disturb each other, and publishes a report the interface reads each frame.
#include "core/effect/SleepProbe.h"
#include "core/effect/SleepStats.h"
#include "core/os/StopEvent.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace Core {

class TimerResolution;

// The helper-process seam: RunSleepProbe in production (MakeSleepProbe), a fake in tests.
using ProbeFn = std::function<ProbeResult(std::uint32_t count, const CancelCheck& cancelled)>;

// RunSleepProbe on exePath, with a time-out that leaves room for a slow process start
// (seconds under Wine) plus 50 ms per sleep.
ProbeFn MakeSleepProbe(std::wstring exePath);

// Failed: a measurement threw; `error` says what happened.
enum class EffectState { Idle, Running, Done, Cancelled, Failed };

struct EffectSummary {
    bool reachesOthers = false; // a program that never asks sleeps about as precisely as Quorvane
    std::string sentence;
};

struct EffectReport {
    EffectState state = EffectState::Idle;
    bool requestHeld = false; // Quorvane held a request when the check started
    double heldMs = 0.0;      // the resolution the kernel reported for it
    bool reportedValid = false;
    double reportedMs = 0.0; // the resolution in force, as NtQueryTimerResolution reports it
    SleepStats own;          // Quorvane's own Sleep(1)
    ProbeResult probe;       // the helper's Sleep(1)
    EffectSummary summary;   // filled when Done
    // Why the last Start was refused (a sample count out of range, no thread to run on),
    // or why the check failed.
    std::string error;
};

// Pure: reads the two measurements side by side. "About as precisely" means the helper's
// mean lies within 0.25 ms or 25 % (whichever is larger) of Quorvane's own.
EffectSummary CompareEffect(const EffectReport& report);

class EffectCheck {
public:
    EffectCheck(TimerResolution& timer, ProbeFn probe, MeasureFn measure = MeasureSleeps);
    ~EffectCheck(); // cancels and joins
    EffectCheck(const EffectCheck&) = delete;
    EffectCheck& operator=(const EffectCheck&) = delete;

    // Measures `samples` sleeps here and in the helper. False while a check runs, and when
    // samples lies outside kSleepSamplesRange: then the report keeps its figures and says
    // why in `error`.
    bool Start(std::uint32_t samples);
    // Stops a running check (the helper is killed); a no-op otherwise.
    void Cancel();
    bool IsRunning() const { return running.load(); }
    EffectReport GetReport() const;

private:
    void Run(std::uint32_t samples);
    void Measure(std::uint32_t samples, EffectReport& local);

    TimerResolution& timer;
    ProbeFn probe;
    MeasureFn measure;
    std::atomic<bool> running{false};
    StopEvent stopEvent;
    std::thread worker;
    std::mutex lifecycleMutex;
    mutable std::mutex reportMutex;
    EffectReport report; // guarded by reportMutex
};

} // namespace Core
