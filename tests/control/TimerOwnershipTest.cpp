// Who holds the timer, and when the controller gives it back: at the end of the session,
// at start-up (the monitor's detection mode), and while a sweep runs. (Under Wine the
// logoff messages are sent to the real window by the end-to-end tests; here the kernel
// and the monitor are fakes that show every call.)
#include "ControllerTestSupport.h"
#include "MonitorSpy.h"

#include "core/timer/TimerUnits.h"

#include <functional>

namespace {

using ControllerTest::ControllerFixture;
using ControllerTest::kernel;
using ControllerTest::MonitorSpy;

TEST_F(ControllerFixture, SessionEndSavesBothFilesStopsTheWorkersAndGivesTheTimerBack) {
    MonitorSpy spy;
    spy.Attach(controller);
    ControllerAccess::Monitor(controller)->Start();
    controller.ApplyResolution(0.5);
    controller.RecordWindowPosition(321, controller.Settings().ui_windowY); // moved since the last save
    Profiles().profiles.push_back({L"late.exe", L"Late", 2.0});                // not saved yet

    controller.SaveForSessionEnd(); // WM_QUERYENDSESSION
    EXPECT_NE(ConfigFile().find("\"ui_windowX\": 321,"), std::string::npos);
    EXPECT_NE(StoreTest::ReadBytes(folder.File("profiles.json")).find("late.exe"), std::string::npos);
    EXPECT_TRUE(Timer().active.load()); // the session may still go on

    controller.EndSession(); // WM_ENDSESSION, ending
    ASSERT_FALSE(kernel.setCalls.empty());
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(0u, false));
    EXPECT_FALSE(Timer().active.load());
    // The withdrawal at session end is not a user's restore: the next logon re-applies.
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);
    const int scans = spy.Scans();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(spy.Scans(), scans); // the monitor stopped: nothing re-applies a resolution
}

TEST_F(ControllerFixture, StartupHandsTheStoredDetectionModeToTheMonitor) {
    for (bool fallback : {false, true}) {
        Config().autoMode_enabled = true;
        Config().autoMode_windowFocusMode = fallback;
        MonitorSpy spy;
        controller.InitGameMonitor(spy.Make());
        ASSERT_TRUE(spy.WaitFor([](MonitorSpy::State& s) { return s.scans >= 3; }));
        ControllerAccess::Monitor(controller)->Stop();
        // No game runs: only the full-screen fallback tests the foreground window.
        EXPECT_EQ(spy.FullScreenChecks() > 0, fallback) << "fallback " << fallback;
    }
}

} // namespace

namespace {

// A measurement that lasts until the sweep is cancelled: the sweep is mid-step whenever
// the test acts.
Core::SleepStats MeasureUntilCancelled(std::uint32_t, const Core::CancelCheck& cancelled) {
    while (!cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {};
}

TEST_F(ControllerFixture, ActionsDuringASweepTakeTheTimerFirstAndShowWhatIsInForce) {
    auto& sweep = ControllerAccess::Sweep(controller);
    sweep = std::make_unique<Core::ResolutionSweep>(Timer(), &MeasureUntilCancelled);
    controller.ApplyResolution(1.0); // held before the sweep: the sweep will make it again at its end
    struct Action {
        const char* what;
        std::function<void()> run;
        std::uint32_t inForce; // 0: nothing held
        double saved;
    };
    const Action actions[] = {
        {"game detected",
         [&] {
             controller.PushGameEvent({true, {L"game.exe", L"Game", 0.5}});
             controller.DrainGameEvents();
         },
         5000, 0.5},
        {"game exited",
         [&] {
             controller.PushGameEvent({false, {}});
             controller.DrainGameEvents();
         },
         Core::MsToUnits(controller.Settings().autoMode_idleResMs), controller.Settings().autoMode_idleResMs},
        {"dashboard restore", [&] { controller.RestoreDefault(); }, 0, 0.0},
        {"tray 0.5 ms", [&] { controller.RunQuickCommand(QuickCommand::Set05); }, 5000, 0.0},
    };
    for (const Action& a : actions) {
        ASSERT_TRUE(sweep->Start(Core::MakeSweepPlan(0.5, 0.6, 0.01, 0, 10), 0)) << a.what;
        a.run();
        EXPECT_FALSE(sweep->IsRunning()) << a.what;
        EXPECT_EQ(sweep->GetSnapshot().state, Core::SweepState::Cancelled) << a.what;
        // What is shown and saved is what the kernel holds now, and stays so.
        EXPECT_EQ(Timer().active.load(), a.inForce != 0) << a.what;
        if (a.inForce != 0) {
            EXPECT_EQ(kernel.current, a.inForce) << a.what;
            EXPECT_EQ(Timer().currentUnits.load(), a.inForce) << a.what;
        }
        EXPECT_EQ(controller.Settings().lastResolutionMs, a.saved) << a.what;
        const std::wstring tip = Tooltip();
        EXPECT_EQ(tip.find(L"default resolution") != std::wstring::npos, a.inForce == 0) << a.what;
    }
}

} // namespace
