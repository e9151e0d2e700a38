// The best-resolution search: plan, choice of the best step, and the worker with fake
// kernel functions and an injected measurement (fast and deterministic).
#include "core/effect/ResolutionSweep.h"
#include "core/effect/EffectCheck.h"
#include "core/timer/TimerResolution.h"
#include "core/timer/TimerUnits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// A stand-in for the two ntdll calls: records the requests and what is held.
struct SweepKernel {
    // Counts granted requests only; refused requests and releases do not add to it.
    static inline std::atomic<int> sets{0};
    // Counts calls whose set flag is zero, which the tests read as withdrawals of the request.
    static inline std::atomic<int> releases{0};
    // Units of the last granted request, read to see which request a cancelled sweep put back.
    static inline std::atomic<uint32_t> lastDesired{0};
    static inline std::atomic<uint32_t> refuseUnits{0}; // a request of these units is refused

    // The counters are static and outlive each test, so SetUp and any loop pass that needs clean
    // counts call this first.
    static void Reset() {
        sets = releases = 0;
        lastDesired = 0;
        refuseUnits = 0;
    }
    // Grants exactly what was asked by writing desired back as actual, so reportedMs equals
    // requestedMs in every granted row; a request equal to refuseUnits returns a failing status
    // and is not counted.
    static int32_t Set(uint32_t desired, uint8_t set, uint32_t* actual) {
        if (!set) {
            ++releases;
            return 0;
        }
        if (desired == refuseUnits.load())
            return static_cast<int32_t>(0xC000000D);
        ++sets;
        lastDesired = desired;
        *actual = desired;
        return 0;
    }
    // Always reports the same three values; the effect check below reads current, 10000 units, as
    // its reported 1.0 ms.
    static int32_t Query(uint32_t* coarsest, uint32_t* finest, uint32_t* current) {
        *coarsest = 156250;
        *finest = 5000;
        *current = 10000;
        return 0;
    }
};

// Only mean and p99 vary; the count is 200, the third field is 0.05 and the last lies 0.1 above
// p99.
Core::SleepStats Stats(double mean, double p99) {
    return Core::SleepStats{200, mean, 0.05, p99, p99 + 0.1};
}

// A refused row keeps default stats, as the sweep stores for a step the kernel turned down (count
// 0).
Core::SweepRow Row(double requested, double mean, double p99, bool applied = true) {
    Core::SweepRow row;
    row.requestedMs = requested;
    row.reportedMs = requested;
    row.applied = applied;
    if (applied)
        row.stats = Stats(mean, p99);
    return row;
}

// Polls every millisecond up to 10000 times, roughly ten seconds, then asserts, so a stuck worker
// fails the test instead of stalling it.
template <typename Pred> void WaitUntil(Pred pred) {
    // Only a guard against a hang: the waits below end as soon as the worker gets there.
    for (int i = 0; i < 10000 && !pred(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(pred());
}

class ResolutionSweepTest : public ::testing::Test {
protected:
    void SetUp() override { SweepKernel::Reset(); }
    // Built on the recording functions, so every request made by the sweep or the tests lands in
    // SweepKernel's counters.
    Core::TimerResolution timer{SweepKernel::Query, SweepKernel::Set};
    // Fake figures: 0.53 ms requests are the most precise; the rest grow with the distance.
    Core::MeasureFn measure = [this](std::uint32_t count, const Core::CancelCheck&) {
        // Reads the units the timer currently holds, so the figures follow the step being
        // measured: at 0.53 ms p99 is 1.2, at 0.50 ms it is 1.5, and the mean is always 0.2 below.
        const double ms = Core::UnitsToMs(timer.currentUnits.load());
        const double p99 = 1.2 + std::abs(ms - 0.53) * 10.0;
        Core::SleepStats s = Stats(p99 - 0.2, p99);
        s.count = count;
        return s;
    };
    // No settling pause and 10 samples, the smallest count validation allows, so a whole sweep
    // finishes in moments.
    Core::SweepPlan QuickPlan() {
        Core::SweepPlan plan;
        plan.settleMs = 0;
        plan.samples = 10;
        return plan;
    }
};

TEST(SweepPlan, ValidatesAndListsTheStepsFromTheIndex) {
    const std::vector<double> steps = Core::SweepSteps(Core::SweepPlan{});
    // The default plan gives 11 steps at 5000, 5100, ... 6000 units; comparing whole units instead
    // of doubles shows each step comes from its index, not from adding the step repeatedly.
    ASSERT_EQ(steps.size(), 11u);
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(Core::MsToUnits(steps[i]), 5000u + 100u * i) << i; // no drift, no missing end

    // Plans are written as from, to, step, settling pause, samples; 0.5 to 2.49 by 0.01 is exactly
    // 200 steps, the most allowed, while 2.5 would make 201 and is refused.
    const struct {
        Core::SweepPlan plan;
        const char* error;
        std::size_t steps;
    } cases[] = {
        {{0.5, 0.5, 0.01, 0, 10}, "", 1},
        {{0.5, 0.6, 0.03, 250, 200}, "", 4}, // 0.5 0.53 0.56 0.59
        {{0.5, 2.49, 0.01, 250, 200}, "", 200},
        {{0.5, 2.5, 0.01, 250, 200}, "The sweep would take more than 200 steps; use a larger step.", 0},
        {{0.0, 0.6, 0.01, 250, 200}, "The sweep must start above 0 ms.", 0},
        {{0.6, 0.5, 0.01, 250, 200}, "The sweep's end must not lie below its start.", 0},
        {{0.5, 25.0, 1.0, 250, 200}, "The sweep must end at 20 ms or below.", 0},
        {{0.5, 0.6, 0.0, 250, 200}, "The step must be at least 0.0001 ms.", 0},
        {{0.5, 0.6, -0.01, 250, 200}, "The step must be at least 0.0001 ms.", 0},
        {{0.5, 0.6, 0.01, 250, 9}, "Measure between 10 and 10000 sleeps per step.", 0},
        {{0.5, 0.6, 0.01, 10001, 200}, "The settling pause must not exceed 10000 ms.", 0},
        {{std::nan(""), 0.6, 0.01, 250, 200}, "The sweep's range must be numbers.", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Core::ValidateSweepPlan(c.plan), c.error) << c.plan.fromMs << ".." << c.plan.toMs;
        // Every invalid plan here lists no steps, so SweepSteps yields nothing for a plan
        // ValidateSweepPlan rejects.
        EXPECT_EQ(Core::SweepSteps(c.plan).size(), c.steps) << c.plan.fromMs << ".." << c.plan.toMs;
    }
    // Negative settings clamp to zero instead of wrapping to huge unsigned values, and zero
    // samples then fails validation.
    const Core::SweepPlan fromSettings = Core::MakeSweepPlan(0.5, 0.6, 0.01, -1, -5);
    EXPECT_EQ(fromSettings.settleMs, 0u);
    EXPECT_EQ(fromSettings.samples, 0u);
    EXPECT_FALSE(Core::ValidateSweepPlan(fromSettings).empty());
}

TEST(SweepPlan, BestStepIsTheLowestP99ThenLowestMeanThenTheCoarserRequest) {
    using Rows = std::vector<Core::SweepRow>;
    // 1.309 against 1.300 counts as a p99 tie but 1.311 does not, so the tie band lies between
    // 0.009 and 0.011 ms; in the both-tied case the 0.55 row wins as the coarsest request.
    const struct {
        const char* label;
        Rows rows;
        std::optional<std::size_t> best;
    } cases[] = {
        {"no rows", {}, std::nullopt},
        {"only refused steps", {Row(0.5, 0, 0, false), Row(0.51, 0, 0, false)}, std::nullopt},
        {"lowest p99 wins over lowest mean",
         {Row(0.50, 1.00, 1.60), Row(0.51, 1.10, 1.30), Row(0.52, 0.90, 1.70)},
         1},
        {"p99 within the tie: lowest mean",
         {Row(0.50, 1.10, 1.300), Row(0.51, 1.00, 1.309), Row(0.52, 0.95, 1.40)},
         1},
        {"p99 just beyond the tie", {Row(0.50, 1.10, 1.300), Row(0.51, 1.00, 1.311)}, 0},
        {"both tied: the coarser request",
         {Row(0.50, 1.000, 1.30), Row(0.55, 1.005, 1.30), Row(0.52, 1.0, 1.3)},
         1},
        {"a refused step is never best", {Row(0.50, 0.0, 0.0, false), Row(0.51, 1.2, 1.5)}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Core::BestSweepRow(c.rows), c.best) << c.label;
}

TEST_F(ResolutionSweepTest, FinishedSweepPublishesEveryRowNamesTheBestAndReleasesItsRequest) {
    Core::ResolutionSweep sweep(timer, measure);
    ASSERT_TRUE(sweep.Start(QuickPlan()));
    WaitUntil([&] { return !sweep.IsRunning(); });
    sweep.Cancel(); // after the end: joins, changes nothing

    const Core::SweepSnapshot s = sweep.GetSnapshot();
    EXPECT_EQ(s.state, Core::SweepState::Finished);
    ASSERT_EQ(s.rows.size(), 11u);
    EXPECT_EQ(s.Progress(), 1.0);
    for (const Core::SweepRow& row : s.rows) {
        EXPECT_TRUE(row.applied);
        EXPECT_EQ(row.reportedMs, row.requestedMs);
        EXPECT_EQ(row.stats.count, 10u);
    }
    ASSERT_TRUE(s.best.has_value());
    // 0.53 ms wins because measure gives it the lowest p99, 1.2; with nothing held before, the
    // sweep ends with one release after its 11 granted requests.
    EXPECT_DOUBLE_EQ(s.rows[*s.best].requestedMs, 0.53);
    EXPECT_EQ(SweepKernel::sets.load(), 11);
    // Nothing was held before: the sweep's request is withdrawn.
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(SweepKernel::releases.load(), 1);
    EXPECT_TRUE(s.requestRestored);
}

TEST_F(ResolutionSweepTest, CancellingMidSweepGivesTheRequestBackAsItWas) {
    // Both passes are needed because restoring differs: a held request is set again, while no
    // request means a release.
    for (const bool heldBefore : {false, true}) {
        SCOPED_TRACE(heldBefore ? "a request was held" : "nothing was held");
        SweepKernel::Reset();
        std::uint32_t actual = 0;
        if (heldBefore) {
            ASSERT_TRUE(timer.Set(9766, actual));
        } else {
            ASSERT_TRUE(timer.Release());
        }

        // The fourth measurement blocks until the sweep is cancelled, like a real one.
        std::atomic<int> measured{0};
        const Core::MeasureFn blocking = [&](std::uint32_t count, const Core::CancelCheck& cancelled) {
            if (++measured == 4) {
                while (!cancelled())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return measure(count, cancelled);
        };
        Core::ResolutionSweep sweep(timer, blocking);
        ASSERT_TRUE(sweep.Start(QuickPlan()));
        // Reaching the fourth call means three rows are finished and the sweep sits inside the
        // 0.53 ms step, where a second Start and then Cancel are tried.
        WaitUntil([&] { return measured.load() == 4; });
        EXPECT_TRUE(sweep.IsRunning());
        EXPECT_DOUBLE_EQ(sweep.GetSnapshot().currentMs, 0.53) << "the fourth step is in progress";
        EXPECT_FALSE(sweep.Start(QuickPlan())) << "one sweep at a time";
        sweep.Cancel();

        EXPECT_FALSE(sweep.IsRunning());
        const Core::SweepSnapshot s = sweep.GetSnapshot();
        EXPECT_EQ(s.state, Core::SweepState::Cancelled);
        EXPECT_EQ(s.rows.size(), 3u) << "the row cut short is dropped";
        EXPECT_EQ(s.currentMs, 0.0);
        EXPECT_TRUE(s.requestRestored);
        EXPECT_EQ(timer.active.load(), heldBefore);
        if (heldBefore) {
            EXPECT_EQ(SweepKernel::lastDesired.load(), 9766u);
            EXPECT_EQ(timer.currentUnits.load(), 9766u);
            EXPECT_EQ(SweepKernel::releases.load(), 0);
        } else {
            EXPECT_EQ(timer.currentUnits.load(), 0u);
            EXPECT_EQ(SweepKernel::releases.load(), 1);
        }
    }
}

TEST_F(ResolutionSweepTest, RestoresTheRequestTheControllerNamesAndSkipsRefusedSteps) {
    std::uint32_t actual = 0;
    ASSERT_TRUE(timer.Set(10000, actual));
    // 5200 units is the third step, 0.52 ms, so row 2 is the one refused.
    SweepKernel::refuseUnits = 5200;
    Core::ResolutionSweep sweep(timer, measure);
    Core::SweepPlan plan = QuickPlan();
    plan.toMs = 0.54;
    // The units passed here, 9990, differ from the 10000 actually held, so the result shows the
    // sweep restores what it was told to, not what it found.
    ASSERT_TRUE(sweep.Start(plan, 9990)); // what the controller asked for last
    WaitUntil([&] { return !sweep.IsRunning(); });
    const Core::SweepSnapshot s = sweep.GetSnapshot();
    // 0.50 to 0.54 gives five rows; a refused step stays in the list as a row.
    ASSERT_EQ(s.rows.size(), 5u);
    EXPECT_FALSE(s.rows[2].applied);
    EXPECT_EQ(s.rows[2].stats.count, 0u);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), 9990u);
    EXPECT_EQ(SweepKernel::releases.load(), 0);
}

TEST_F(ResolutionSweepTest, InvalidPlanIsRefusedWithItsReasonAndTouchesNothing) {
    Core::ResolutionSweep sweep(timer, measure);
    Core::SweepPlan plan = QuickPlan();
    plan.stepMs = 0.0;
    EXPECT_FALSE(sweep.Start(plan));
    EXPECT_FALSE(sweep.IsRunning());
    EXPECT_EQ(sweep.GetSnapshot().error, "The step must be at least 0.0001 ms.");
    EXPECT_EQ(sweep.GetSnapshot().state, Core::SweepState::Idle);
    EXPECT_EQ(SweepKernel::sets.load() + SweepKernel::releases.load(), 0);

    ASSERT_TRUE(sweep.Start(QuickPlan())); // a good plan afterwards clears the reason
    EXPECT_EQ(sweep.GetSnapshot().error, "");
}

TEST_F(ResolutionSweepTest, DestroyingARunningSweepStopsItAndReleases) {
    {
        // This measurement never ends on its own, so the sweep can finish only once its cancel
        // check turns true.
        Core::ResolutionSweep sweep(timer, [](std::uint32_t, const Core::CancelCheck& cancelled) {
            while (!cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return Core::SleepStats{};
        });
        ASSERT_TRUE(sweep.Start(QuickPlan()));
        // Waiting until a request is active makes sure the sweep is destroyed while it holds one.
        WaitUntil([&] { return timer.active.load(); });
    }
    EXPECT_FALSE(timer.active);
}

TEST_F(ResolutionSweepTest, EffectCheckMeasuresHereThenInTheHelperAndReadsBoth) {
    std::uint32_t actual = 0;
    ASSERT_TRUE(timer.Set(5000, actual));
    std::atomic<int> order{0};
    int ownAt = 0, probeAt = 0;
    // The arguments are the timer, then the probe returning a ProbeResult, then the local
    // measurement; the order counter shows the local one runs first although it is passed last.
    Core::EffectCheck check(
        timer,
        [&](std::uint32_t count, const Core::CancelCheck&) {
            probeAt = ++order;
            Core::ProbeResult r;
            r.ok = true;
            // The probe's sleeps average 15.6 ms against 1.02 ms locally, and with that gap
            // summary.reachesOthers comes out false.
            r.stats = Core::SleepStats{count, 15.6, 0.3, 16.0, 16.2};
            return r;
        },
        [&](std::uint32_t count, const Core::CancelCheck&) {
            ownAt = ++order;
            return Core::SleepStats{count, 1.02, 0.05, 1.2, 1.3};
        });
    ASSERT_TRUE(check.Start(50));
    WaitUntil([&] { return !check.IsRunning(); });
    const Core::EffectReport r = check.GetReport();
    EXPECT_EQ(r.state, Core::EffectState::Done);
    EXPECT_EQ(ownAt, 1);
    EXPECT_EQ(probeAt, 2);
    EXPECT_TRUE(r.requestHeld);
    // heldMs comes from the 5000 units set above and reportedMs from Query, so the two differ
    // here.
    EXPECT_EQ(r.heldMs, 0.5);
    EXPECT_TRUE(r.reportedValid);
    EXPECT_EQ(r.reportedMs, 1.0); // the fake kernel's current value
    EXPECT_EQ(r.own.count, 50u);
    EXPECT_TRUE(r.probe.ok);
    EXPECT_FALSE(r.summary.reachesOthers);
    EXPECT_TRUE(timer.active) << "the check changes no request";
}

TEST_F(ResolutionSweepTest, CancelledEffectCheckEndsAtOnceWithoutAReading) {
    Core::EffectCheck check(
        timer,
        [](std::uint32_t, const Core::CancelCheck& cancelled) {
            while (!cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Core::ProbeResult r;
            r.error = "Cancelled.";
            return r;
        },
        [](std::uint32_t count, const Core::CancelCheck&) {
            return Core::SleepStats{count, 1.0, 0.0, 1.0, 1.0};
        });
    ASSERT_TRUE(check.Start(10));
    // Once the local 10 sleeps show in the report the probe has begun, so Cancel interrupts the
    // second phase.
    WaitUntil([&] { return check.GetReport().own.count == 10; });
    check.Cancel();
    const Core::EffectReport r = check.GetReport();
    EXPECT_EQ(r.state, Core::EffectState::Cancelled);
    EXPECT_TRUE(r.summary.sentence.empty());
    EXPECT_TRUE(check.Start(10)) << "startable again";
}

} // namespace
