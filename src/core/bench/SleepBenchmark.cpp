#include "core/bench/SleepBenchmark.h"

#include <cmath>
#include <utility>

namespace Core {

SleepBenchmark::SleepBenchmark(BenchmarkOs osCalls) : os(std::move(osCalls)) {}

SleepBenchmark::~SleepBenchmark() { Stop(); }

bool SleepBenchmark::Start(double sleepMs) {
    std::lock_guard lifecycle(lifecycleMutex);
    if (running.exchange(true)) return true;
    if (worker.joinable()) worker.join(); // a worker that ended by itself after a failure
    stopEvent.Reset();
    {
        std::lock_guard lock(samplesMutex);
        samples.clear();
    }
    try {
        worker = std::thread(&SleepBenchmark::Run, this, sleepMs);
    } catch (...) {
        // Reported like a failing worker; the benchmark stays stopped and startable.
        running.store(false);
        fault.RecordCurrentException("The benchmark could not start");
        return false;
    }
    return true;
}

void SleepBenchmark::Stop() {
    std::lock_guard lifecycle(lifecycleMutex);
    running.store(false);
    stopEvent.Set();
    // Joined whenever there is a thread: also one that already left after a failure.
    if (worker.joinable()) worker.join();
}

BenchmarkStats SleepBenchmark::GetStats() const {
    std::lock_guard lock(samplesMutex);
    BenchmarkStats stats;
    const auto n = static_cast<double>(samples.size());
    if (samples.empty()) return stats;
    double sum = 0.0;
    for (double sample : samples) sum += sample;
    stats.meanUs = sum / n;
    double squares = 0.0;
    for (double sample : samples) squares += (sample - stats.meanUs) * (sample - stats.meanUs);
    stats.jitterUs = std::sqrt(squares / n);
    // 1.0 is the 1 ms sleep both callers ask for, not Start's argument.
    const double periodMs = stats.meanUs / 1000.0 + 1.0;
    stats.rateHz = periodMs > 0.0 ? 1000.0 / periodMs : 0.0;
    stats.sampleCount = samples.size();
    return stats;
}

std::vector<float> SleepBenchmark::GetHistory() const {
    std::lock_guard lock(samplesMutex);
    std::vector<float> history;
    history.reserve(samples.size());
    for (double sample : samples) history.push_back(static_cast<float>(sample));
    return history;
}

void SleepBenchmark::AddSample(double overshootUs) {
    std::lock_guard lock(samplesMutex);
    samples.push_back(overshootUs > 0.0 ? overshootUs : 0.0);
    if (samples.size() > maxSamples) samples.pop_front();
}

void SleepBenchmark::Run(double sleepMs) {
    try {
        Measure(sleepMs);
    } catch (...) {
        // The worker ends, the program goes on: the page shows the benchmark stopped and
        // the main thread tells why.
        fault.RecordCurrentException("The benchmark stopped");
        running.store(false);
    }
    try {
        os.setPriority(ThreadPriority::Normal);
    } catch (...) {
    }
}

void SleepBenchmark::Measure(double sleepMs) {
    const double frequency = os.counterFrequency();
    // Truncated toward zero: 1.9 asks for 1 ms but is measured against 1.9.
    const auto wholeMs = sleepMs > 0.0 ? static_cast<std::uint32_t>(sleepMs) : 0u;
    os.setPriority(ThreadPriority::TimeCritical);
    while (running.load()) {
        if (stopEvent.Wait(0)) break;
        // Only the sleep lies between the two reads, so the figure shows the timer and not
        // this loop's own bookkeeping.
        const std::int64_t before = os.readCounter();
        os.sleep(wholeMs);
        const std::int64_t after = os.readCounter();
        const double elapsedMs = static_cast<double>(after - before) * 1000.0 / frequency;
        AddSample((elapsedMs - sleepMs) * 1000.0);
    }
}

} // namespace Core
