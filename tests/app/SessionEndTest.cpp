// What the controller does when Windows ends the session, and what it hands the game
// monitor at start-up. (Under Wine the same messages are sent to the real window by the
// end-to-end tests; here the kernel and the monitor are fakes that show every call.)
#include "AppTestSupport.h"
#include "MonitorSpy.h"

namespace {

using AppTest::AppFixture;
using AppTest::kernel;
using AppTest::MonitorSpy;

TEST_F(AppFixture, SessionEndSavesBothFilesStopsTheWorkersAndGivesTheTimerBack) {
    MonitorSpy spy;
    spy.Attach(app);
    app.monitor->Start();
    app.ApplyResolution(0.5);
    app.config->ui_windowX = 321; // moved since the last save
    app.profiles->profiles.push_back({L"late.exe", L"Late", 2.0});

    app.SaveForSessionEnd(); // WM_QUERYENDSESSION
    EXPECT_NE(ConfigFile().find("\"ui_windowX\": 321,"), std::string::npos);
    EXPECT_NE(StoreTest::ReadBytes(folder.File("profiles.json")).find("late.exe"), std::string::npos);
    EXPECT_TRUE(app.timer->active.load()); // the session may still go on

    app.EndSession(); // WM_ENDSESSION, ending
    ASSERT_FALSE(kernel.setCalls.empty());
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(0u, false));
    EXPECT_FALSE(app.timer->active.load());
    // The withdrawal at session end is not a user's restore: the next logon re-applies.
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);
    const int scans = spy.Scans();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(spy.Scans(), scans); // the monitor stopped: nothing re-applies a resolution
}

TEST_F(AppFixture, StartupHandsTheStoredDetectionModeToTheMonitor) {
    for (bool fallback : {false, true}) {
        app.config->autoMode_enabled = true;
        app.config->autoMode_windowFocusMode = fallback;
        MonitorSpy spy;
        app.InitGameMonitor(spy.Make());
        ASSERT_TRUE(spy.WaitFor([](MonitorSpy::State& s) { return s.scans >= 3; }));
        app.monitor->Stop();
        // No game runs: only the full-screen fallback tests the foreground window.
        EXPECT_EQ(spy.FullScreenChecks() > 0, fallback) << "fallback " << fallback;
    }
}

} // namespace
