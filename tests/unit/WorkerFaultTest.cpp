// Workers whose seams throw: each catches at its top, reports the failure as a value for
// the main thread, and the process (this test binary) goes on. Before, any of these
// exceptions left its thread and std::terminate ended the program.
#include "core/bench/SleepBenchmark.h"
#include "core/effect/EffectCheck.h"
#include "core/effect/ResolutionSweep.h"
#include "core/games/GameMonitor.h"
#include "core/os/DetachedTask.h"
#include "core/timer/TimerResolution.h"
#include "net/FeedbackClient.h"
#include "net/Telemetry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls until pred holds; false after a generous time (sanitizers and Wine are slow).
template <typename Pred> bool Eventually(Pred pred) {
    // Each poll checks pred before the deadline, so a predicate that holds on the first call
    // returns true at once. The result is false only once 30 s have passed with pred still false.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Waits for the next fault text of a worker.
template <typename Worker> std::string NextFault(Worker& worker) {
    std::optional<std::string> fault;
    // Each poll stores TakeFault's result in fault, so the text taken on the successful poll is
    // kept. On timeout the expectation is recorded and an empty string comes back, so the caller's
    // comparison fails with a readable message instead of throwing from value().
    EXPECT_TRUE(Eventually([&] { return (fault = worker.TakeFault()).has_value(); })) << "no fault reported";
    return fault.value_or("");
}

// A fake kernel that hands out and takes back one request.
struct Kernel {
    // Counts Set calls with set == 0, that is, withdrawals. It is static, so every TimerResolution
    // built from these functions shares it, and a test that checks it resets it first.
    static inline std::atomic<int> releases{0};
    // Fills the three outputs with fixed values and always returns 0.
    static int32_t Query(uint32_t* coarsest, uint32_t* finest, uint32_t* current) {
        *coarsest = 156250;
        *finest = 5000;
        *current = 10000;
        return 0;
    }
    // With set nonzero it grants exactly the desired value; with set zero it counts a release and
    // reports the first value that Query gives as actual.
    static int32_t Set(uint32_t desired, uint8_t set, uint32_t* actual) {
        if (!set) ++releases;
        *actual = set ? desired : 156250;
        return 0;
    }
};

TEST(WorkerFault, GameMonitorSkipsAFailingCycleReportsItOnceAndGoesOn) {
    std::atomic<int> cycles{0};
    std::atomic<int> detected{0};
    Core::GameDetector detector;
    // The first three scans throw (a snapshot that failed), then a game is found.
    detector.scanProcesses = [&](const std::vector<Core::GameProfile>&, Core::GameProfile& found) {
        // Cycles 1, 2 and 3 throw; from cycle 4 on a profile is found and the scan returns true.
        if (++cycles <= 3) throw std::runtime_error("snapshot failed");
        found = {L"cs2.exe", L"Counter-Strike 2", 0.5};
        return true;
    };
    Core::GameMonitor monitor(detector, 5);
    monitor.onGameDetected = [&](const Core::GameProfile&) { ++detected; };
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(Eventually([&] { return detected.load() == 1; })) << "the monitor went on after the failures";
    EXPECT_TRUE(monitor.IsRunning());
    // Three failing cycles in a row leave a single fault, the prefix followed by the exception's
    // what().
    EXPECT_EQ(monitor.TakeFault(), "Game detection failed: snapshot failed");
    EXPECT_EQ(monitor.TakeFault(), std::nullopt) << "one report for a run of failing cycles";

    // A callback that throws is the worker's failure too, and not the program's end.
    monitor.Stop();
    // cycles is already past 3, so the first scan after the restart finds the game and this
    // callback throws. An int is no std::exception, hence "unknown error".
    monitor.onGameDetected = [](const Core::GameProfile&) { throw 42; };
    ASSERT_TRUE(monitor.Start());
    EXPECT_EQ(NextFault(monitor), "Game detection failed: unknown error");
    monitor.Stop();
    EXPECT_FALSE(monitor.IsRunning());
}

TEST(WorkerFault, BenchmarkWhoseSleepThrowsStopsSaysWhyAndStartsAgain) {
    auto sleeps = std::make_shared<std::atomic<int>>(0);
    Core::BenchmarkOs os;
    os.counterFrequency = [] { return 1000.0; };
    os.readCounter = [] { return std::int64_t{0}; };
    os.setPriority = [](Core::ThreadPriority) {};
    os.sleep = [sleeps](std::uint32_t) {
        // The fifth sleep throws. The four that completed leave the sampleCount of 4 expected
        // below.
        if (++*sleeps == 5) throw std::runtime_error("no timer");
    };
    Core::SleepBenchmark benchmark(os);
    ASSERT_TRUE(benchmark.Start(1.0));
    EXPECT_EQ(NextFault(benchmark), "The benchmark stopped: no timer");
    EXPECT_TRUE(Eventually([&] { return !benchmark.IsRunning(); })) << "a failed worker shows as stopped";
    EXPECT_EQ(benchmark.GetStats().sampleCount, 4u) << "the samples before the failure stay";

    // The shared counter is now past 5, so this run's sleeps never throw. It must gather more than
    // 10 samples and leave no fault.
    ASSERT_TRUE(benchmark.Start(1.0)) << "startable again after the failure";
    EXPECT_TRUE(Eventually([&] { return benchmark.GetStats().sampleCount > 10; }));
    benchmark.Stop();
    EXPECT_EQ(benchmark.TakeFault(), std::nullopt);
}

TEST(WorkerFault, SweepWhoseMeasurementThrowsFailsAndGivesTheRequestBack) {
    // The counter is static and the effect check below uses Kernel too, so it is reset before
    // counting.
    Kernel::releases = 0;
    Core::TimerResolution timer(Kernel::Query, Kernel::Set);
    int measured = 0;
    Core::ResolutionSweep sweep(timer, [&](std::uint32_t count, const Core::CancelCheck&) {
        // The first measurement returns stats echoing the requested count and the second throws.
        // The failed sweep therefore keeps exactly one row.
        if (++measured == 2) throw std::bad_alloc();
        return Core::SleepStats{count, 1.0, 0.1, 1.2, 1.3};
    });
    Core::SweepPlan plan;
    plan.settleMs = 0;
    plan.samples = 10;
    ASSERT_TRUE(sweep.Start(plan));
    ASSERT_TRUE(Eventually([&] { return !sweep.IsRunning(); }));
    const Core::SweepSnapshot s = sweep.GetSnapshot();
    EXPECT_EQ(s.state, Core::SweepState::Failed);
    // The text after the prefix is the what() of the library's std::bad_alloc.
    EXPECT_EQ(s.error, "The search stopped: std::bad_alloc");
    EXPECT_EQ(s.rows.size(), 1u) << "the step done before the failure stays";
    EXPECT_TRUE(s.requestRestored);
    EXPECT_FALSE(timer.active.load()) << "the sweep's request is withdrawn after a failure too";
    // The one withdrawal: the sweep gives back its request after the failure.
    EXPECT_EQ(Kernel::releases.load(), 1);
}

TEST(WorkerFault, EffectCheckWhoseProbeThrowsFailsKeepingItsOwnFigures) {
    Core::TimerResolution timer(Kernel::Query, Kernel::Set);
    Core::EffectCheck check(
        timer, [](std::uint32_t, const Core::CancelCheck&) -> Core::ProbeResult { throw std::runtime_error("pipe"); },
        [](std::uint32_t count, const Core::CancelCheck&) { return Core::SleepStats{count, 1.0, 0.1, 1.2, 1.3}; });
    ASSERT_TRUE(check.Start(20));
    ASSERT_TRUE(Eventually([&] { return !check.IsRunning(); }));
    const Core::EffectReport r = check.GetReport();
    EXPECT_EQ(r.state, Core::EffectState::Failed);
    EXPECT_EQ(r.error, "The check failed: pipe");
    EXPECT_EQ(r.own.count, 20u);
    EXPECT_TRUE(check.Start(20)) << "startable again";
}

TEST(WorkerFault, DetachedJobThatThrowsDeliversItsFailureValue) {
    const auto failed = [](const std::string& why) { return "failed: " + why; };
    // Each case pairs a job with the value its future must hold. Exceptions are turned into values
    // through the failed function, not stored in the future.
    const struct {
        const char* what;
        std::function<std::string()> job;
        std::string result;
    } cases[] = {
        {"result", [] { return std::string("done"); }, "done"},
        {"std::exception", []() -> std::string { throw std::runtime_error("no network"); }, "failed: no network"},
        {"anything else", []() -> std::string { throw 7; }, "failed: unknown error"},
    };
    for (const auto& c : cases) {
        std::future<std::string> future = Core::StartDetached<std::string>(c.job, failed);
        // Waiting is bounded so a stuck job fails this case instead of hanging. ASSERT ends the
        // test at the first case that is not ready.
        ASSERT_EQ(future.wait_for(30s), std::future_status::ready) << c.what;
        EXPECT_EQ(future.get(), c.result) << c.what;
    }
}

TEST(WorkerFault, DroppingADetachedJobsFutureDoesNotWaitForIt) {
    // The job's state lives in shared_ptrs and a copied shared_future, so it stays valid after the
    // future and this scope are gone.
    auto release = std::make_shared<std::promise<void>>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::shared_future<void> gate = release->get_future().share();
    {
        std::future<int> dropped = Core::StartDetached<int>(
            [gate, finished] {
                gate.wait();
                *finished = true;
                return 1;
            },
            [](const std::string&) { return 0; });
    } // std::async's future would block here until the job ends: forever, in this test
    // The scope has ended while the job still waits on the gate, which shows the future's
    // destructor did not wait.
    EXPECT_FALSE(finished->load());
    release->set_value();
    EXPECT_TRUE(Eventually([&] { return finished->load(); }));
}

// Throws on every call, whatever the arguments, so each send's worker fails inside the transport.
Core::HttpResponse ThrowingTransport(std::wstring_view, const std::wstring&, Core::HttpHeaderLines, const void*,
                                     uint32_t, int32_t, size_t) {
    throw std::runtime_error("transport broke");
}

TEST(WorkerFault, UsageEventSenderThatThrowsIsReportedNotFatal) {
    Core::Telemetry telemetry("G-Q4M7TZ2WHN", "secret", "cid", "1.1.0", "Windows 10.0.19045 (x64)",
                              ThrowingTransport);
    telemetry.TrackEvent("app_start", nullptr);
    // TrackEvent has returned normally; the failure only appears later as the worker's fault text.
    EXPECT_EQ(NextFault(telemetry), "A usage event failed: transport broke");
}

TEST(WorkerFault, FeedbackSenderThatThrowsReportsAFailedSendOnce) {
    Core::FeedbackClient feedback("1.1.0", "Windows 10.0.19045 (x64)", "cid", ThrowingTransport);
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Shared state keeps the counters alive for a callback that might run after this test's frame.
    auto result = std::make_shared<std::atomic<int>>(-1);
    feedback.Send("message", 0, "", [calls, result](bool ok) {
        ++*calls;
        *result = ok ? 1 : 0;
    });
    ASSERT_TRUE(Eventually([&] { return calls->load() == 1; }));
    EXPECT_EQ(result->load(), 0);
    // The extra wait lets a second callback, if one happened, show up before the count is checked
    // again.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls->load(), 1);
}

} // namespace
