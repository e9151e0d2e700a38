/*
 * Drives the whole program headless over fake kernel timer calls and a throwaway settings folder,
 * then checks what each controller path leaves behind: the kernel requests, the toast, the tray
 * tooltip and the saved config. Direct calls (ApplyResolution, RestoreDefault, the startup
 * re-apply, the tray commands) each produce a different mix of those effects. Game events raised
 * on any thread take effect only when the main thread drains the queue. The pure helpers for toast
 * fading, display easing and slider rounding are checked against worked numbers.
 */
#include "AppTestSupport.h"

#include "core/timer/TimerUnits.h"
#include "ui/Theme.h"
#include "ui/pages/Pages.h"

#include <imgui.h>

#include <thread>

namespace {

using AppTest::AppFixture;
using AppTest::kernel;

// The kernel takes 100-ns units, so 0.5 ms becomes 5000, and 1 / 0.5 ms gives the 2000 Hz in the
// message.
TEST_F(AppFixture, ApplyResolutionReportsWhatTheKernelHolds) {
    controller.ApplyResolution(0.5);
    ASSERT_EQ(kernel.setCalls.size(), 1u);
    EXPECT_EQ(kernel.setCalls[0], std::make_pair(5000u, true));
    EXPECT_EQ(ToastTitle(), "Timer Resolution Applied");
    EXPECT_EQ(ToastMessage(), "0.500 ms active  \xC2\xB7  2000 Hz interrupt rate");
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 0.500 ms active");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);
}

// The toast and tooltip show what the kernel reports (4883 units, 0.488 ms, about 2048 Hz), while
// the config keeps the 1.0 ms that was asked for.
TEST_F(AppFixture, ApplySavesTheRequestedValueAndShowsTheReportedOne) {
    kernel.reportUnits = 4883; // another process holds a finer request
    controller.ApplyResolution(1.0);
    EXPECT_EQ(ToastMessage(), "0.488 ms active  \xC2\xB7  2048 Hz interrupt rate");
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 0.488 ms active");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 1.0,"), std::string::npos);
}

// Any nonzero set status counts as a refusal: the toast slot, tooltip, timer state and config file
// all stay as they were.
TEST_F(AppFixture, RefusedSetChangesNothing) {
    kernel.setStatus = static_cast<std::int32_t>(0xC000000D);
    controller.ApplyResolution(0.5);
    EXPECT_TRUE(ToastTitle().empty());
    EXPECT_EQ(Tooltip(), L"Quorvane"); // never rewritten
    EXPECT_FALSE(Timer().active.load());
    EXPECT_TRUE(ConfigFile().empty()); // nothing saved
}

// Restoring with no request held makes no kernel call, yet still shows its toast, rewrites the
// tooltip and saves 0.0 ms.
TEST_F(AppFixture, RestoreWithNothingHeldStillSavesAndReports) {
    controller.RestoreDefault();
    EXPECT_TRUE(kernel.setCalls.empty()); // nothing to withdraw
    EXPECT_EQ(ToastTitle(), "Restored to System Default");
    EXPECT_EQ(ToastMessage(), "~15.6 ms  \xC2\xB7  ~64 Hz  \xC2\xB7  Power saving mode");
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 default resolution");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.0,"), std::string::npos);
}

// Withdrawing sends 0 units with the set flag false, which clears both the active flag and the
// held units.
TEST_F(AppFixture, RestoreWithdrawsAHeldRequest) {
    controller.ApplyResolution(0.5);
    controller.RestoreDefault();
    ASSERT_EQ(kernel.setCalls.size(), 2u);
    EXPECT_EQ(kernel.setCalls[1], std::make_pair(0u, false));
    EXPECT_FALSE(Timer().active.load());
    EXPECT_EQ(Timer().currentUnits.load(), 0u);
}

TEST_F(AppFixture, StartupReappliesOnlyBetweenZeroAndFifteen) {
    // Only values strictly between 0 and 15 ms are re-sent; 14.99 ms becomes 149900 units, while
    // 15.0, 20.0, 0.0 and negative values make no call.
    const struct {
        double lastMs;
        std::uint32_t expectedUnits; // 0: no request
    } cases[] = {{0.0, 0}, {1.0, 10000}, {0.5, 5000}, {14.99, 149900}, {15.0, 0}, {20.0, 0}, {-1.0, 0}};
    for (const auto& c : cases) {
        kernel.setCalls.clear();
        ToastSlot().title.clear();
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

// Tray commands go through the controller without a toast or a save; only the kernel request and
// the tooltip change.
TEST_F(AppFixture, TrayQuickCommandsChangeOnlyTimerAndTooltip) {
    TestAccess::OnTrayCommand(app, Core::ID_TRAY_SET_05);
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(5000u, true));
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 0.500 ms active");
    TestAccess::OnTrayCommand(app, Core::ID_TRAY_SET_10);
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(10000u, true));
    TestAccess::OnTrayCommand(app, Core::ID_TRAY_RESTORE);
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 default resolution");
    EXPECT_TRUE(ToastTitle().empty());
    EXPECT_TRUE(ConfigFile().empty());
}

// Dispatch(0) reaches no callback. Every other id goes to onCommand first, then to onExit or
// onShowWindow when it names one, so the ids here come out as 1007, 1001 and 1003.
TEST_F(AppFixture, TrayMenuRunsCommandThenWindowCallback) {
    std::vector<std::string> calls;
    Core::TrayIcon& tray = TestAccess::Tray(app);
    tray.onCommand = [&](unsigned int id) { calls.push_back("cmd " + std::to_string(id)); };
    tray.onExit = [&] { calls.push_back("exit"); };
    tray.onShowWindow = [&] { calls.push_back("show"); };
    tray.Dispatch(0); // dismissed
    tray.Dispatch(Core::ID_TRAY_EXIT);
    tray.Dispatch(Core::ID_TRAY_SHOW);
    tray.Dispatch(Core::ID_TRAY_SET_05);
    EXPECT_EQ(calls, (std::vector<std::string>{"cmd 1007", "exit", "cmd 1001", "show", "cmd 1003"}));
}

// An exit event reverts to autoMode_idleResMs (1.0 ms, 10000 units) and saves that value, as the
// detection saved 0.5 ms.
TEST_F(AppFixture, GameEventsRunOnTheMainThreadInOrder) {
    const Core::GameProfile cs2{L"cs2.exe", L"Counter-Strike 2", 0.5};
    Config().autoMode_idleResMs = 1.0;
    // Raised on a worker: nothing happens until the main thread drains.
    std::thread worker([&] {
        controller.PushGameEvent({true, cs2});
    });
    worker.join();
    EXPECT_FALSE(controller.GameActive());
    controller.DrainGameEvents();
    EXPECT_TRUE(controller.GameActive());
    EXPECT_EQ(controller.ActiveGameName(), L"Counter-Strike 2");
    EXPECT_EQ(ToastTitle(), "Game Detected: Counter-Strike 2");
    EXPECT_EQ(ToastMessage(), "0.5 ms resolution applied");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);

    controller.PushGameEvent({false, {}});
    controller.DrainGameEvents();
    EXPECT_FALSE(controller.GameActive());
    EXPECT_TRUE(controller.ActiveGameName().empty());
    EXPECT_EQ(ToastTitle(), "Game Exited");
    EXPECT_EQ(ToastMessage(), "Reverted to idle timer resolution");
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(10000u, true));
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 1.0,"), std::string::npos);
}

// The game is marked active and the toast posted even though the set fails; only the save is
// skipped.
TEST_F(AppFixture, GameToastIsPostedEvenWhenTheSetIsRefused) {
    kernel.setStatus = 1;
    controller.OnGameDetected({L"x.exe", L"X", 0.5});
    EXPECT_TRUE(controller.GameActive());
    EXPECT_EQ(ToastTitle(), "Game Detected: X");
    EXPECT_TRUE(ConfigFile().empty());
}

// Three producers push 500 events each while this thread drains; resMs carries t * 500 + i, so
// every event is unique and can be traced to its producer.
TEST(GameEventQueue, ManyProducersOneConsumerLoseNothing) {
    GameEventQueue queue;
    std::atomic<int> wakes{0};
    queue.wake = [&] { wakes.fetch_add(1); };
    constexpr int kPerThread = 500;
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([&queue, t] {
            for (int i = 0; i < kPerThread; ++i)
                queue.Push({i % 2 == 0, {L"p", L"n", static_cast<double>(t * kPerThread + i)}});
        });
    size_t drained = 0;
    std::vector<double> seen;
    // This loop ends only once all 1500 events have arrived, so an event lost by the queue would
    // hang the test instead of failing it.
    while (drained < 3 * kPerThread) {
        for (const auto& e : queue.Drain()) {
            seen.push_back(e.profile.resMs);
            ++drained;
        }
        std::this_thread::yield();
    }
    for (auto& p : producers) p.join();
    EXPECT_EQ(drained, 3u * kPerThread);
    // Each push calls wake exactly once, however the drains interleave with it.
    EXPECT_EQ(wakes.load(), 3 * kPerThread);
    // Each producer's events arrive in the order it pushed them.
    for (int t = 0; t < 3; ++t) {
        double last = -1;
        for (double v : seen)
            if (v >= t * kPerThread && v < (t + 1) * kPerThread) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
}

// The figures fit a linear fade-in over the first 240 ms and a fade-out from 2460 ms to 3000 ms,
// with 2730 ms halfway.
TEST(ToastOpacity, FadesInAndOut) {
    const struct {
        std::uint64_t ageMs;
        float opacity;
    } cases[] = {{0, 0.0f}, {120, 0.5f}, {240, 1.0f}, {1500, 1.0f}, {2460, 1.0f}, {2730, 0.5f}, {3000, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(Ui::ToastOpacity(c.ageMs), c.opacity, 1e-3) << c.ageMs;
}

// The cases fit a step of k = 10 * dt clamped to between 0.01 and 0.5 of the gap; a negative
// current value jumps straight to the target.
TEST(EaseDisplay, FollowsTheTargetAtTheFrameRate) {
    EXPECT_FLOAT_EQ(Ui::EaseDisplay(-1.0f, 0.5f, 0.016f), 0.5f);    // first frame: at once
    EXPECT_FLOAT_EQ(Ui::EaseDisplay(1.0f, 0.0f, 0.2f), 0.5f);       // long frame: k = 0.5
    EXPECT_FLOAT_EQ(Ui::EaseDisplay(1.0f, 0.0f, 0.0001f), 0.99f);   // short frame: 1 %
    EXPECT_NEAR(Ui::EaseDisplay(1.0f, 0.0f, 0.016f), 1.0f - 0.16f, 1e-6f);
}

} // namespace

namespace {

using AppTest::AppFixture;

TEST_F(AppFixture, ToastSlotIsFreedAfterThreeSeconds) {
    ASSERT_TRUE(InitImGui());
    controller.ShowToast("Title", nullptr);
    EXPECT_TRUE(ToastMessage().empty());
    // Setting the post time back by just over three seconds makes the next DrawToasts treat the
    // toast as expired and empty its slot.
    ToastSlot().tick -= 3001;
    ImGui::NewFrame();
    Ui::DrawToasts(controller, 920, 640);
    ImGui::EndFrame();
    EXPECT_TRUE(ToastTitle().empty());
}

} // namespace

namespace {

TEST(MsFromSlider, KeepsTheShownMicrosecondsOnly) {
    const struct {
        float slider;
        double stored;
    } cases[] = {{0.5f, 0.5}, {0.667f, 0.667}, {3.667f, 3.667}, {15.625f, 15.625}, {1.0004f, 1.0}, {0.4996f, 0.5}};
    for (const auto& c : cases) EXPECT_EQ(Ui::MsFromSlider(c.slider), c.stored) << c.slider;
}

} // namespace
