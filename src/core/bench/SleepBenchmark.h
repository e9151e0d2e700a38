#pragma once
// How late a 1 ms sleep really returns: a worker at time-critical priority sleeps over
// and over and keeps the overshoot of the latest sleeps.
#include "core/os/Clock.h"
#include "core/os/StopEvent.h"
#include "core/os/WorkerFault.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Core {

struct BenchmarkStats {
    double meanUs = 0.0;   // mean overshoot, microseconds
    double jitterUs = 0.0; // population standard deviation, microseconds
    double rateHz = 0.0;   // iterations per second of a 1 ms sleep loop overshooting by meanUs
    std::uint64_t sampleCount = 0;
};

// The clock, sleep and priority calls the worker measures with (core/os/Clock.h in the
// product; tests bind fakes).
struct BenchmarkOs {
    std::function<double()> counterFrequency = CounterFrequency;
    std::function<std::int64_t()> readCounter = ReadCounter;
    std::function<void(std::uint32_t)> sleep = SleepMilliseconds;
    std::function<void(ThreadPriority)> setPriority = SetCurrentThreadPriority;
};

class SleepBenchmark {
public:
    explicit SleepBenchmark(BenchmarkOs os = {});
    ~SleepBenchmark(); // stops the worker first
    SleepBenchmark(const SleepBenchmark&) = delete;
    SleepBenchmark& operator=(const SleepBenchmark&) = delete;

    // No-op while running (the samples stay). Otherwise empties the samples and starts
    // the worker sleeping sleepMs (truncated to whole milliseconds) per iteration; the
    // overshoot is measured against the untruncated length. False when no thread could be
    // started (then stopped, with the reason in TakeFault).
    bool Start(double sleepMs);
    // No-op while stopped. The samples stay until the next Start.
    void Stop();
    // False also once the worker has ended by itself after a failure.
    bool IsRunning() const { return running.load(); }
    // Main thread: why the worker stopped or could not start, since the last call.
    std::optional<std::string> TakeFault() { return fault.TakeNew(); }
    BenchmarkStats GetStats() const;
    // The kept samples in microseconds, oldest first.
    std::vector<float> GetHistory() const;

protected:
    // Appends one overshoot (a negative one, an early return, is kept as 0) and drops
    // the oldest sample beyond maxSamples. Called by the worker for every sleep.
    void AddSample(double overshootUs);

private:
    void Run(double sleepMs);
    void Measure(double sleepMs);

    BenchmarkOs os;
    WorkerFault fault;
    std::uint64_t maxSamples = 256;
    std::atomic<bool> running{false};
    StopEvent stopEvent;
    std::thread worker;
    mutable std::mutex samplesMutex; // held for one append or one reader's pass
    std::deque<double> samples;      // oldest first
    // Serialises Start and Stop, so overlapping calls never race on `worker`.
    std::mutex lifecycleMutex;
};

} // namespace Core
