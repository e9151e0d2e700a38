// The controller's actions without a window: what the kernel is asked, what is shown,
// what is saved and what the host is told.
#include "ControllerTestSupport.h"

#include "core/timer/TimerUnits.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using ControllerTest::ControllerFixture;
using ControllerTest::kernel;

TEST_F(ControllerFixture, ApplyResolutionReportsWhatTheKernelHolds) {
    controller.ApplyResolution(0.5);
    ASSERT_EQ(kernel.setCalls.size(), 1u);
    EXPECT_EQ(kernel.setCalls[0], std::make_pair(5000u, true));
    EXPECT_EQ(ToastTitle(), "Timer Resolution Applied");
    // The rate is 1000 / 0.5 = 2000 Hz; the separator is a UTF-8 middle dot.
    EXPECT_EQ(ToastMessage(), "0.500 ms active  \xC2\xB7  2000 Hz interrupt rate");
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 0.500 ms active");
    // The trailing comma anchors the match to the whole value, so a longer number beginning 0.5
    // would not pass.
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);
}

TEST_F(ControllerFixture, ApplySavesTheRequestedValueAndShowsTheReportedOne) {
    kernel.reportUnits = 4883; // another process holds a finer request
    controller.ApplyResolution(1.0);
    // 4883 units is 0.4883 ms, shown to three decimals as 0.488, and 1000 / 0.4883 ≈ 2048 Hz.
    EXPECT_EQ(ToastMessage(), "0.488 ms active  \xC2\xB7  2048 Hz interrupt rate");
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 0.488 ms active");
    // The saved value is the 1.0 ms that was asked for, not the 0.488 the kernel reported.
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 1.0,"), std::string::npos);
}

TEST_F(ControllerFixture, RefusedSetChangesNothing) {
    // Any non-zero status makes the set call fail.
    kernel.setStatus = static_cast<std::int32_t>(0xC000000D);
    controller.ApplyResolution(0.5);
    EXPECT_TRUE(ToastTitle().empty());
    EXPECT_EQ(Tooltip(), L"Quorvane"); // never rewritten
    // A refused set leaves the timer inactive.
    EXPECT_FALSE(Timer().active.load());
    EXPECT_TRUE(ConfigFile().empty()); // nothing saved
}

TEST_F(ControllerFixture, RestoreWithNothingHeldStillSavesAndReports) {
    // No request is held here, so there is no set call to make.
    controller.RestoreDefault();
    EXPECT_TRUE(kernel.setCalls.empty()); // nothing to withdraw
    EXPECT_EQ(ToastTitle(), "Restored to System Default");
    EXPECT_EQ(ToastMessage(), "~15.6 ms  \xC2\xB7  ~64 Hz  \xC2\xB7  Power saving mode");
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 default resolution");
    // 0.0 is saved even though nothing was withdrawn.
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.0,"), std::string::npos);
}

TEST_F(ControllerFixture, RestoreWithdrawsAHeldRequest) {
    controller.ApplyResolution(0.5);
    controller.RestoreDefault();
    ASSERT_EQ(kernel.setCalls.size(), 2u);
    // The second set call is the withdrawal: flag false, 0 units.
    EXPECT_EQ(kernel.setCalls[1], std::make_pair(0u, false));
    EXPECT_FALSE(Timer().active.load());
    // currentUnits falls back to 0 once no request is held.
    EXPECT_EQ(Timer().currentUnits.load(), 0u);
}

TEST_F(ControllerFixture, StartupReappliesOnlyBetweenZeroAndFifteen) {
    // Only values strictly between 0 and 15 ms are requested again. 0.0, 15.0, 20.0 and -1.0 make
    // no set call, while 14.99 gives 149900 units.
    const struct {
        double lastMs;
        std::uint32_t expectedUnits; // 0: no request
    } cases[] = {{0.0, 0}, {1.0, 10000}, {0.5, 5000}, {14.99, 149900}, {15.0, 0}, {20.0, 0}, {-1.0, 0}};
    for (const auto& c : cases) {
        kernel.setCalls.clear();
        // Cleared for each case, so the toast check below sees only this case's toast.
        ToastSlot().title.clear();
        // The value is set in memory only, as if it had been loaded at start-up.
        Config().lastResolutionMs = c.lastMs;
        controller.ReapplyLastResolution();
        if (c.expectedUnits == 0) {
            EXPECT_TRUE(kernel.setCalls.empty()) << c.lastMs;
        } else {
            ASSERT_EQ(kernel.setCalls.size(), 1u) << c.lastMs;
            EXPECT_EQ(kernel.setCalls[0].first, c.expectedUnits);
        }
        EXPECT_TRUE(ToastTitle().empty()) << "the re-apply is silent";
        EXPECT_EQ(Tooltip(), L"Quorvane");
    }
    EXPECT_TRUE(ConfigFile().empty()) << "the re-apply saves nothing";
}

TEST_F(ControllerFixture, GameEventsRunOnTheMainThreadInOrder) {
    const Core::GameProfile cs2{L"cs2.exe", L"Counter-Strike 2", 0.5};
    // On exit the controller goes back to this idle resolution of 1.0 ms.
    Config().autoMode_idleResMs = 1.0;
    // Raised on a worker: nothing happens until the main thread drains.
    std::thread worker([&] {
        // The push comes from another thread; the queue only holds the event until the main thread
        // drains it.
        controller.PushGameEvent({true, cs2});
    });
    worker.join();
    // Before the drain the controller's state has not changed.
    EXPECT_FALSE(controller.GameActive());
    controller.DrainGameEvents();
    EXPECT_TRUE(controller.GameActive());
    EXPECT_EQ(controller.ActiveGameName(), L"Counter-Strike 2");
    EXPECT_EQ(ToastTitle(), "Game Detected: Counter-Strike 2");
    // The toast gives the profile's resolution with one decimal.
    EXPECT_EQ(ToastMessage(), "0.5 ms resolution applied");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);

    controller.PushGameEvent({false, {}});
    controller.DrainGameEvents();
    EXPECT_FALSE(controller.GameActive());
    EXPECT_TRUE(controller.ActiveGameName().empty());
    EXPECT_EQ(ToastTitle(), "Game Exited");
    EXPECT_EQ(ToastMessage(), "Reverted to idle timer resolution");
    // On exit the idle 1.0 ms is requested as 10000 units with the set flag.
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(10000u, true));
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 1.0,"), std::string::npos);
}

// A game's request that the system refused or the battery rule held back is not reported
// as applied: the toast says what happened, in the failure style, and no event is sent.
TEST_F(ControllerFixture, GameEventsSayWhenTheRequestWasRefusedOrHeldBack) {
    std::vector<std::string> events;
    controller.SetEventObserver([&](const std::string& name, const nlohmann::json&) { events.push_back(name); });
    // The lambda captures power by reference, so each case's change is seen by the power source.
    Core::PowerState power = Core::PowerState::Mains;
    controller.SetPowerSource([&] { return power; });
    Config().autoMode_idleResMs = 1.0;
    // Each case gives the set status and the power source, whether both toasts use the failure
    // style, the detected and exited messages, and whether events are sent.
    const struct {
        const char* what;
        std::int32_t setStatus;
        Core::PowerState power;
        bool failure;
        const char* detected;
        const char* exited;
        bool events;
    } cases[] = {
        {"applied", 0, Core::PowerState::Mains, false, "0.5 ms resolution applied",
         "Reverted to idle timer resolution", true},
        {"refused", static_cast<std::int32_t>(0xC000000D), Core::PowerState::Mains, true,
         "The system refused 0.5 ms", "The system refused the idle resolution", false},
        {"held back on battery", 0, Core::PowerState::Battery, true, "On battery: 0.5 ms applies on mains power",
         "On battery: the idle resolution applies on mains power", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        kernel.setStatus = c.setStatus;
        power = c.power;
        // Release on battery is turned on only in the battery case, and that is what holds the
        // request back there.
        Config().power_releaseOnBattery = c.power == Core::PowerState::Battery;
        // Reads the power source now, so the controller knows this case's power before the game
        // arrives.
        controller.UpdatePowerState();

        // Called directly on this thread, not through the queue, so no drain is needed.
        controller.OnGameDetected({L"x.exe", L"X", 0.5});
        EXPECT_TRUE(controller.GameActive());
        EXPECT_EQ(ToastTitle(), "Game Detected: X");
        EXPECT_EQ(ToastMessage(), c.detected);
        EXPECT_EQ(controller.CurrentToast().failure, c.failure);

        controller.OnGameExited();
        EXPECT_EQ(ToastTitle(), "Game Exited");
        EXPECT_EQ(ToastMessage(), c.exited);
        EXPECT_EQ(controller.CurrentToast().failure, c.failure);
        // When the request is applied, each game change sends resolution_applied before its game
        // event.
        const std::vector<std::string> sent = {"resolution_applied", "game_detected", "resolution_applied",
                                               "game_exited"};
        EXPECT_EQ(events, c.events ? sent : std::vector<std::string>{});
    }
}

// Restore Default that the system refuses: said so, and the saved value and the tooltip
// stay with the request that is still held.
TEST_F(ControllerFixture, RefusedRestoreSaysSoAndKeepsTheRequest) {
    std::vector<std::string> events;
    controller.SetEventObserver([&](const std::string& name, const nlohmann::json&) { events.push_back(name); });
    controller.ApplyResolution(0.5);
    ASSERT_TRUE(Timer().active.load());
    // A non-zero status makes the withdrawal fail.
    kernel.setStatus = static_cast<std::int32_t>(0xC0000022);
    events.clear();
    controller.RestoreDefault();
    EXPECT_TRUE(Timer().active.load());
    EXPECT_EQ(ToastTitle(), "Restore Refused");
    EXPECT_TRUE(controller.CurrentToast().failure);
    // The tooltip and the saved value stay at 0.5 ms because that request is still held.
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 0.500 ms active");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);
    EXPECT_TRUE(events.empty());

    // With a success status, the same restore now withdraws the request.
    kernel.setStatus = 0;
    controller.RestoreDefault();
    EXPECT_FALSE(Timer().active.load());
    EXPECT_EQ(ToastTitle(), "Restored to System Default");
    EXPECT_FALSE(controller.CurrentToast().failure);
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.0,"), std::string::npos);
}

// A profile's resolution is the file's, whatever was typed there; what is requested is
// clamped to what the system supports (here 0.5 .. 15.625 ms), by a game and by --profile.
TEST_F(ControllerFixture, ProfileResolutionIsClampedToTheSystemWhenApplied) {
    // Each case gives the profile's ms, the units requested after clamping to 5000 .. 156250, and
    // the toast. 200 becomes 156250 (15.625 ms, shown as 15.6), and -2 and 0 become 5000.
    const struct {
        double resMs;
        std::uint32_t requested; // units
        const char* toast;
    } cases[] = {
        {200.0, 156250, "15.6 ms resolution applied"},
        {-2.0, 5000, "0.5 ms resolution applied"},
        {0.0, 5000, "0.5 ms resolution applied"},
        {1.0, 10000, "1.0 ms resolution applied"},
        {15.625, 156250, "15.6 ms resolution applied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resMs);
        // The game path: detection applies the profile's resolution.
        controller.OnGameDetected({L"x.exe", L"X", c.resMs});
        EXPECT_EQ(kernel.setCalls.back(), std::make_pair(c.requested, true));
        EXPECT_EQ(ToastMessage(), c.toast);

        // The store is replaced so that the Profile command reads the same out-of-range value.
        Profiles().profiles = {{L"x.exe", L"X", c.resMs}};
        const Core::CommandAnswer answer = controller.RunCommand({Core::CommandKind::Profile, 0.0, L"x.exe"});
        EXPECT_EQ(answer.code, Core::kCommandDone) << answer.text;
        EXPECT_EQ(kernel.setCalls.back(), std::make_pair(c.requested, true));
        // Clamping changes only what is requested, not the stored profile.
        EXPECT_EQ(Profiles().profiles[0].resMs, c.resMs) << "the stored value is left as it is";
    }
}

// Three producers push 500 events each while this thread drains. Each event's resMs is t * 500 +
// i, so the value names its producer and its position.
TEST(GameEventQueue, ManyProducersOneConsumerLoseNothing) {
    GameEventQueue queue;
    std::atomic<int> wakes{0};
    // wake is counted to check that it is called once for every push.
    queue.wake = [&] { wakes.fetch_add(1); };
    constexpr int kPerThread = 500;
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([&queue, t] {
            // Even i are detections and odd i exits; only resMs is checked.
            for (int i = 0; i < kPerThread; ++i)
                queue.Push({i % 2 == 0, {L"p", L"n", static_cast<double>(t * kPerThread + i)}});
        });
    size_t drained = 0;
    std::vector<double> seen;
    // Drains until all 1500 events are seen, yielding so the producers get time; a lost event
    // would keep this loop running.
    while (drained < 3 * kPerThread) {
        for (const auto& e : queue.Drain()) {
            seen.push_back(e.profile.resMs);
            ++drained;
        }
        std::this_thread::yield();
    }
    for (auto& p : producers) p.join();
    EXPECT_EQ(drained, 3u * kPerThread);
    // 1500 wakes, one per push: none are merged or skipped.
    EXPECT_EQ(wakes.load(), 3 * kPerThread);
    // Each producer's events arrive in the order it pushed them.
    for (int t = 0; t < 3; ++t) {
        // Starts below producer 0's lowest value, 0, so its first event passes.
        double last = -1;
        // Only values in producer t's range [t*500, (t+1)*500) are compared, and they must rise
        // strictly.
        for (double v : seen)
            if (v >= t * kPerThread && v < (t + 1) * kPerThread) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
}

} // namespace
