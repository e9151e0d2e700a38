// Every worker asked to start where the system gives no thread: std::thread throws
// std::system_error, and each reports that as it reports its other failures instead of
// letting it out (before, the monitor, the benchmark, the sweep and the effect check threw
// it at their caller, a frame of the interface, which ended the program).
#include "core/bench/SleepBenchmark.h"
#include "core/effect/EffectCheck.h"
#include "core/effect/ResolutionSweep.h"
#include "core/games/GameMonitor.h"
#include "core/os/DetachedTask.h"
#include "core/timer/TimerResolution.h"
#include "net/FeedbackClient.h"
#include "net/Telemetry.h"
#include "support/FakeTransport.h"
#include "support/ThreadRefusal.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <string>

namespace {

int32_t Query(uint32_t* coarsest, uint32_t* finest, uint32_t* current) {
    *coarsest = 156250;
    *finest = 5000;
    *current = 10000;
    return 0;
}
int32_t Set(uint32_t desired, uint8_t set, uint32_t* actual) {
    *actual = set ? desired : 156250;
    return 0;
}

// The text a refused start reports: the context and the system's EAGAIN text.
::testing::AssertionResult RefusedWith(const std::string& text, const std::string& context) {
    if (text.rfind(context + ": ", 0) == 0 && text.size() > context.size() + 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << text << "\" does not start with \"" << context << ": \"";
}

TEST(ThreadStart, RefusedThreadsAreReportedByEveryWorker) {
    Core::TimerResolution timer(Query, Set);
    Core::GameMonitor monitor(Core::GameDetector{}, 5);
    Core::SleepBenchmark benchmark;
    Core::ResolutionSweep sweep(timer, [](std::uint32_t count, const Core::CancelCheck&) {
        return Core::SleepStats{count, 1.0, 0.0, 1.0, 1.0};
    });
    Core::EffectCheck check(timer, [](std::uint32_t, const Core::CancelCheck&) { return Core::ProbeResult{}; });
    const TestNet::FakeTransport transport;
    const Core::Telemetry telemetry("G-Q4M7TZ2WHN", "secret", "cid", "1.1.0", "Windows", transport.Fn());
    const Core::FeedbackClient feedback("1.1.0", "Windows", "cid", transport.Fn());

    int feedbackCalls = 0;
    bool feedbackOk = true;
    std::future<std::string> detached;
    ASSERT_TRUE(TestNet::RunWithThreadsRefused([&] {
        EXPECT_FALSE(monitor.Start());
        EXPECT_FALSE(benchmark.Start(1.0));
        Core::SweepPlan plan;
        plan.settleMs = 0;
        plan.samples = 10;
        EXPECT_FALSE(sweep.Start(plan));
        EXPECT_FALSE(check.Start(20));
        detached = Core::StartDetached<std::string>([] { return std::string("ran"); },
                                                    [](const std::string& why) { return "failed: " + why; });
        telemetry.TrackEvent("app_start", nullptr);
        feedback.Send("message", 1, "", [&](bool ok) {
            ++feedbackCalls;
            feedbackOk = ok;
        });
    })) << "the test cannot refuse threads here";

    EXPECT_FALSE(monitor.IsRunning());
    EXPECT_TRUE(RefusedWith(monitor.TakeFault().value_or(""), "Game detection could not start"));
    EXPECT_FALSE(benchmark.IsRunning());
    EXPECT_TRUE(RefusedWith(benchmark.TakeFault().value_or(""), "The benchmark could not start"));
    const Core::SweepSnapshot s = sweep.GetSnapshot();
    EXPECT_EQ(s.state, Core::SweepState::Idle);
    EXPECT_TRUE(RefusedWith(s.error, "The search could not start"));
    EXPECT_FALSE(timer.active.load()) << "a sweep that never ran requested nothing";
    EXPECT_FALSE(sweep.IsRunning());
    EXPECT_TRUE(RefusedWith(check.GetReport().error, "The check could not start"));
    EXPECT_FALSE(check.IsRunning());
    ASSERT_EQ(detached.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(RefusedWith(detached.get(), "failed: could not start"));
    EXPECT_TRUE(RefusedWith(telemetry.TakeFault().value_or(""), "A usage event could not be sent"));
    EXPECT_EQ(feedbackCalls, 1) << "the dialog hears of it at once";
    EXPECT_FALSE(feedbackOk);
    EXPECT_TRUE(transport.Calls().empty());

    // Threads to be had again: every worker starts as if nothing had happened.
    EXPECT_TRUE(monitor.Start());
    EXPECT_TRUE(benchmark.Start(1.0));
    monitor.Stop();
    benchmark.Stop();
}

} // namespace
