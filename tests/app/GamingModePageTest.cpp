// The Gaming Mode page, clicked headless: the detection switch starts and stops a real
// game monitor, the fallback switch sets its mode, the sliders save config.json.
#include "AppTestSupport.h"
#include "ClickDriver.h"
#include "MonitorSpy.h"

#include <chrono>
#include <thread>

namespace {

using AppTest::kernel;

// Fixture for the Gaming Mode page: ImGui is set up, a MonitorSpy is attached to the controller,
// and every usage event is recorded in order. The page is then drawn once, so the ClickDriver
// knows its controls before any test clicks.
class GamingModePage : public AppTest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        // The spy is attached here, before any test starts the monitor, so its scan and
        // full-screen counters cover every cycle the worker runs.
        spy.Attach(controller);
        controller.SetEventObserver([this](const std::string& name, const nlohmann::json& params) {
            events.emplace_back(name, params);
        });
        // The page is chosen before the first Frame, so that frame draws the page's controls and
        // Click can find them by their labels.
        CurrentPage() = Ui::Page::GamingMode;
        driver.Frame();
    }

    // Parses config.json from disk on each call, so it shows what was last written rather than the
    // settings held in memory.
    nlohmann::json SavedConfig() const { return nlohmann::json::parse(ConfigFile()); }
    // The controller's own game monitor, so a test can give it profiles and start it directly,
    // without going through the page.
    Core::GameMonitor& Monitor() { return *TestAccess::Monitor(controller); }

    ControllerTest::MonitorSpy spy;
    AppTest::ClickDriver driver{app};
    std::vector<std::pair<std::string, nlohmann::json>> events;
};

TEST_F(GamingModePage, SwitchingDetectionOnStartsTheMonitorOnTheCurrentProfiles) {
    // The two profiles differ in every field, so WaitForList can tell this list from the built-in
    // one.
    Profiles().profiles = {{L"a.exe", L"A", 0.5}, {L"b.exe", L"B", 2.0}};
    Config().autoMode_windowFocusMode = true; // stored earlier: the monitor must follow it
    driver.Click("Enable game detection");

    EXPECT_TRUE(controller.Settings().autoMode_enabled);
    EXPECT_EQ(SavedConfig()["autoMode_enabled"], true);
    EXPECT_TRUE(spy.WaitForList(controller.Profiles())) << "the running worker scans the page's list";
    // A full-screen check shows that the worker took the window-focus mode stored before the
    // click.
    EXPECT_TRUE(spy.WaitFor([](auto& s) { return s.fullScreenChecks > 0; }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "auto_mode_toggled");
    EXPECT_EQ(events[0].second, (nlohmann::json{{"enabled", true}}));
    // The equality check alone does not pin the type, so the value must also be a JSON boolean and
    // not a number.
    EXPECT_TRUE(events[0].second["enabled"].is_boolean());
    EXPECT_TRUE(kernel.setCalls.empty()) << "switching on applies nothing by itself";
}

TEST_F(GamingModePage, SwitchingOffClearsTheGameAndSetsIdleWithoutAToast) {
    Config().autoMode_enabled = true;
    Config().autoMode_idleResMs = 2.0;
    Profiles().profiles = {{L"game.exe", L"The Game", 0.5}};
    // The worker is given the profiles before Start, and the spy reports the game as running, so
    // the first scan can match game.exe.
    Monitor().SetProfiles(controller.Profiles());
    spy.SetGameRunning(true);
    Monitor().Start();
    // Polls for up to 10 s. DrainGameEvents runs on the test thread, and it is what turns the
    // worker's detection into the controller's active game, the applied 0.5 ms and the toast.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!controller.GameActive() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        controller.DrainGameEvents();
    }
    ASSERT_TRUE(controller.GameActive());
    ASSERT_EQ(ToastTitle(), "Game Detected: The Game");
    // Clears the toast, the kernel calls and the events, so the checks that follow see only what
    // the click did.
    ToastSlot().title.clear();
    kernel.setCalls.clear();
    events.clear();

    driver.Click("Enable game detection");

    EXPECT_FALSE(controller.GameActive());
    EXPECT_TRUE(controller.ActiveGameName().empty());
    // The idle 2.0 ms is set as one call of 20000 units, so each unit is 100 ns.
    EXPECT_EQ(kernel.setCalls, (std::vector<std::pair<std::uint32_t, bool>>{{20000u, true}}));
    EXPECT_TRUE(Timer().active.load());
    EXPECT_EQ(Timer().currentUnits.load(), 20000u);
    EXPECT_TRUE(ToastTitle().empty()) << "no toast: " << ToastTitle();
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 2.000 ms active");
    const nlohmann::json saved = SavedConfig();
    EXPECT_EQ(saved["autoMode_enabled"], false);
    EXPECT_EQ(saved["lastResolutionMs"], 0.5) << "set directly: the last applied value stays the game's";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "auto_mode_toggled");
    EXPECT_EQ(events[0].second, (nlohmann::json{{"enabled", false}}));

    // Stopped: Stop joined the worker, so no cycle runs and no event arrives any more.
    const int scans = spy.Scans();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(spy.Scans(), scans);
    controller.DrainGameEvents();
    driver.Frame();
    EXPECT_FALSE(controller.GameActive());
}

TEST_F(GamingModePage, RefusedIdleSetShowsNothingButStillSaves) {
    Config().autoMode_enabled = true;
    Monitor().Start();
    // Makes the fake kernel answer set calls with this status, so the idle set on switch-off is
    // refused.
    kernel.setStatus = static_cast<std::int32_t>(0xC000000D);
    driver.Click("Enable game detection");
    EXPECT_FALSE(Timer().active.load());
    EXPECT_EQ(Tooltip(), L"Quorvane");
    EXPECT_EQ(SavedConfig()["autoMode_enabled"], false);
}

TEST_F(GamingModePage, FullScreenFallbackSetsTheMonitorsMode) {
    // Detection off: the setting and the mode still change, for when it runs.
    driver.Click("Full-screen fallback");
    EXPECT_TRUE(controller.Settings().autoMode_windowFocusMode);
    EXPECT_EQ(SavedConfig()["autoMode_windowFocusMode"], true);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "window_focus_mode_toggled");
    EXPECT_EQ(events[0].second, (nlohmann::json{{"enabled", true}}));

    // The monitor is started only after the switch, which shows that it picks up the mode stored
    // while it was stopped.
    Monitor().Start(); // mode 2: the full-screen test runs when no profile matched
    EXPECT_TRUE(spy.WaitFor([](auto& s) { return s.fullScreenChecks > 0; }));

    driver.Click("Full-screen fallback"); // mode 0: process scan only
    EXPECT_FALSE(controller.Settings().autoMode_windowFocusMode);
    EXPECT_EQ(SavedConfig()["autoMode_windowFocusMode"], false);
    // Takes the counters at the switch, then waits three more scans. One cycle may already be
    // running in the old mode, so one extra full-screen check is allowed.
    const int checks = spy.FullScreenChecks();
    const int scans = spy.Scans();
    EXPECT_TRUE(spy.WaitFor([&](auto& s) { return s.scans >= scans + 3; }));
    EXPECT_LE(spy.FullScreenChecks(), checks + 1) << "at most the cycle in flight at the switch";
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].second, (nlohmann::json{{"enabled", false}}));
}

TEST_F(GamingModePage, DraggingASliderSavesEveryChangeAndAppliesNothing) {
    driver.Frame();
    const auto r = driver.Find("##idle");
    // The drag starts 2 px inside the left end of the slider, at its vertical middle.
    const float y = (r.min.y + r.max.y) * 0.5f;
    driver.MoveTo({r.min.x + 2, y});
    driver.Button(true);
    std::vector<double> saved;
    // Each MoveTo is one frame with the button held, so each reading is what that frame saved.
    // Moving from a quarter to three quarters of the width must give rising values.
    for (float f : {0.25f, 0.5f, 0.75f}) {
        driver.MoveTo({r.min.x + (r.max.x - r.min.x) * f, y});
        saved.push_back(SavedConfig()["autoMode_idleResMs"].get<double>());
    }
    driver.Button(false);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_LT(saved[0], saved[1]);
    EXPECT_LT(saved[1], saved[2]);
    EXPECT_EQ(saved[2], controller.Settings().autoMode_idleResMs);
    // At three quarters of the width the value lies strictly between 0.5 and 15.625, since the
    // drag never reaches either end.
    EXPECT_GT(controller.Settings().autoMode_idleResMs, 0.5);
    EXPECT_LT(controller.Settings().autoMode_idleResMs, 15.625);
    EXPECT_EQ(SavedConfig()["autoMode_gameResMs"], 0.5) << "the other slider is untouched";
    EXPECT_TRUE(kernel.setCalls.empty());
    EXPECT_TRUE(events.empty());
}

} // namespace
