#include "AppTestSupport.h"

#include "core/timer/TimerUnits.h"
#include "ui/Theme.h"

#include <imgui.h>

#include <thread>

namespace {

using AppTest::AppFixture;
using AppTest::kernel;

std::wstring Tip(const App& app) { return app.tray->Tooltip(); }

TEST_F(AppFixture, ApplyResolutionReportsWhatTheKernelHolds) {
    app.ApplyResolution(0.5);
    ASSERT_EQ(kernel.setCalls.size(), 1u);
    EXPECT_EQ(kernel.setCalls[0], std::make_pair(5000u, true));
    EXPECT_EQ(app.toastTitle, "Timer Resolution Applied");
    EXPECT_EQ(app.toastMessage, "0.500 ms active  \xC2\xB7  2000 Hz interrupt rate");
    EXPECT_EQ(Tip(app), L"Quorvane \u2014 0.500 ms active");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);
}

TEST_F(AppFixture, ApplySavesTheRequestedValueAndShowsTheReportedOne) {
    kernel.reportUnits = 4883; // another process holds a finer request
    app.ApplyResolution(1.0);
    EXPECT_EQ(app.toastMessage, "0.488 ms active  \xC2\xB7  2048 Hz interrupt rate");
    EXPECT_EQ(Tip(app), L"Quorvane \u2014 0.488 ms active");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 1.0,"), std::string::npos);
}

TEST_F(AppFixture, RefusedSetChangesNothing) {
    kernel.setStatus = static_cast<std::int32_t>(0xC000000D);
    app.ApplyResolution(0.5);
    EXPECT_TRUE(app.toastTitle.empty());
    EXPECT_EQ(Tip(app), L"Quorvane"); // never rewritten
    EXPECT_FALSE(app.timer->active.load());
    EXPECT_TRUE(ConfigFile().empty()); // nothing saved
}

TEST_F(AppFixture, RestoreWithNothingHeldStillSavesAndReports) {
    app.RestoreDefault();
    EXPECT_TRUE(kernel.setCalls.empty()); // nothing to withdraw
    EXPECT_EQ(app.toastTitle, "Restored to System Default");
    EXPECT_EQ(app.toastMessage, "~15.6 ms  \xC2\xB7  ~64 Hz  \xC2\xB7  Power saving mode");
    EXPECT_EQ(Tip(app), L"Quorvane \u2014 default resolution");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.0,"), std::string::npos);
}

TEST_F(AppFixture, RestoreWithdrawsAHeldRequest) {
    app.ApplyResolution(0.5);
    app.RestoreDefault();
    ASSERT_EQ(kernel.setCalls.size(), 2u);
    EXPECT_EQ(kernel.setCalls[1], std::make_pair(0u, false));
    EXPECT_FALSE(app.timer->active.load());
    EXPECT_EQ(app.timer->currentUnits.load(), 0u);
}

TEST_F(AppFixture, StartupReappliesOnlyBetweenZeroAndFifteen) {
    const struct {
        double lastMs;
        std::uint32_t expectedUnits; // 0: no request
    } cases[] = {{0.0, 0}, {1.0, 10000}, {0.5, 5000}, {14.99, 149900}, {15.0, 0}, {20.0, 0}, {-1.0, 0}};
    for (const auto& c : cases) {
        kernel.setCalls.clear();
        app.toastTitle.clear();
        app.config->lastResolutionMs = c.lastMs;
        app.ReapplyLastResolution();
        if (c.expectedUnits == 0) {
            EXPECT_TRUE(kernel.setCalls.empty()) << c.lastMs;
        } else {
            ASSERT_EQ(kernel.setCalls.size(), 1u) << c.lastMs;
            EXPECT_EQ(kernel.setCalls[0].first, c.expectedUnits);
        }
        EXPECT_TRUE(app.toastTitle.empty()) << "the re-apply is silent";
        EXPECT_EQ(Tip(app), L"Quorvane");
    }
    EXPECT_TRUE(ConfigFile().empty()) << "the re-apply saves nothing";
}

TEST_F(AppFixture, TrayQuickCommandsChangeOnlyTimerAndTooltip) {
    app.OnTrayCommand(Core::ID_TRAY_SET_05);
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(5000u, true));
    EXPECT_EQ(Tip(app), L"Quorvane \u2014 0.500 ms active");
    app.OnTrayCommand(Core::ID_TRAY_SET_10);
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(10000u, true));
    app.OnTrayCommand(Core::ID_TRAY_RESTORE);
    EXPECT_EQ(Tip(app), L"Quorvane \u2014 default resolution");
    EXPECT_TRUE(app.toastTitle.empty());
    EXPECT_TRUE(ConfigFile().empty());
}

TEST_F(AppFixture, TrayMenuRunsCommandThenWindowCallback) {
    std::vector<std::string> calls;
    app.tray->onCommand = [&](unsigned int id) { calls.push_back("cmd " + std::to_string(id)); };
    app.tray->onExit = [&] { calls.push_back("exit"); };
    app.tray->onShowWindow = [&] { calls.push_back("show"); };
    app.tray->Dispatch(0); // dismissed
    app.tray->Dispatch(Core::ID_TRAY_EXIT);
    app.tray->Dispatch(Core::ID_TRAY_SHOW);
    app.tray->Dispatch(Core::ID_TRAY_SET_05);
    EXPECT_EQ(calls, (std::vector<std::string>{"cmd 1007", "exit", "cmd 1001", "show", "cmd 1003"}));
}

TEST_F(AppFixture, GameEventsRunOnTheMainThreadInOrder) {
    const Core::GameProfile cs2{L"cs2.exe", L"Counter-Strike 2", 0.5};
    app.config->autoMode_idleResMs = 1.0;
    // Raised on a worker: nothing happens until the main thread drains.
    std::thread worker([&] {
        app.gameEvents.Push({true, cs2});
    });
    worker.join();
    EXPECT_FALSE(app.gameActive);
    app.DrainGameEvents();
    EXPECT_TRUE(app.gameActive);
    EXPECT_EQ(app.activeGameName, L"Counter-Strike 2");
    EXPECT_EQ(app.toastTitle, "Game Detected: Counter-Strike 2");
    EXPECT_EQ(app.toastMessage, "0.5 ms resolution applied");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);

    app.gameEvents.Push({false, {}});
    app.DrainGameEvents();
    EXPECT_FALSE(app.gameActive);
    EXPECT_TRUE(app.activeGameName.empty());
    EXPECT_EQ(app.toastTitle, "Game Exited");
    EXPECT_EQ(app.toastMessage, "Reverted to idle timer resolution");
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(10000u, true));
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 1.0,"), std::string::npos);
}

TEST_F(AppFixture, GameToastIsPostedEvenWhenTheSetIsRefused) {
    kernel.setStatus = 1;
    app.OnGameDetected({L"x.exe", L"X", 0.5});
    EXPECT_TRUE(app.gameActive);
    EXPECT_EQ(app.toastTitle, "Game Detected: X");
    EXPECT_TRUE(ConfigFile().empty());
}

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
    while (drained < 3 * kPerThread) {
        for (const auto& e : queue.Drain()) {
            seen.push_back(e.profile.resMs);
            ++drained;
        }
        std::this_thread::yield();
    }
    for (auto& p : producers) p.join();
    EXPECT_EQ(drained, 3u * kPerThread);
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

TEST(ToastOpacity, FadesInAndOut) {
    const struct {
        std::uint64_t ageMs;
        float opacity;
    } cases[] = {{0, 0.0f}, {120, 0.5f}, {240, 1.0f}, {1500, 1.0f}, {2460, 1.0f}, {2730, 0.5f}, {3000, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(ToastOpacity(c.ageMs), c.opacity, 1e-3) << c.ageMs;
}

TEST(EaseDisplay, FollowsTheTargetAtTheFrameRate) {
    EXPECT_FLOAT_EQ(EaseDisplay(-1.0f, 0.5f, 0.016f), 0.5f);        // first frame: at once
    EXPECT_FLOAT_EQ(EaseDisplay(1.0f, 0.0f, 0.2f), 0.5f);           // long frame: k = 0.5
    EXPECT_FLOAT_EQ(EaseDisplay(1.0f, 0.0f, 0.0001f), 0.99f);       // short frame: 1 %
    EXPECT_NEAR(EaseDisplay(1.0f, 0.0f, 0.016f), 1.0f - 0.16f, 1e-6f);
}

} // namespace

namespace {

using AppTest::AppFixture;

TEST_F(AppFixture, ToastSlotIsFreedAfterThreeSeconds) {
    ASSERT_TRUE(app.InitImGui());
    app.ShowToast("Title", nullptr);
    EXPECT_TRUE(app.toastMessage.empty());
    app.toastTick -= 3001;
    ImGui::NewFrame();
    app.DrawToasts(920, 640);
    ImGui::EndFrame();
    EXPECT_TRUE(app.toastTitle.empty());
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
