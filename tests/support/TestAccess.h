#pragma once
// The tests' one door into the private state of the host, the controller and the shell:
// they set up cases the actions cannot reach (a hand-edited setting, a toast's age, a
// fake service) and read what a frame left behind. The program itself never uses it.
#include "app/App.h"

#include <memory>

struct TestAccess {
    // ---- The host ----
    static Controller& ControllerOf(App& app) { return app.controller; }
    static Ui::Shell& ShellOf(App& app) { return app.shell; }
    static Core::TrayIcon& Tray(App& app) { return *app.tray; }
    static HWND__*& Window(App& app) { return app.hwnd; }
    static FrameSchedule& Frames(App& app) { return app.frames; }
    static const FrameActivity& Activity(const App& app) { return app.frameActivity; }
    static const DeviceRecovery& Graphics(const App& app) { return app.graphics; }
    static bool CreateMainWindow(App& app, HINSTANCE__* instance) { return app.CreateMainWindow(instance); }
    static bool InitImGui(App& app) { return app.InitImGui(); }
    static void ApplyDpi(App& app, float scale) { app.ApplyDpi(scale); }
    static void BuildFrame(App& app, float width, float height) { app.BuildFrame(width, height); }
    static void RenderFrame(App& app) { app.RenderFrame(); }
    static void SampleBetweenFrames(App& app) { app.SampleBetweenFrames(); }
    static void OnTrayCommand(App& app, unsigned int id) { app.OnTrayCommand(id); }

    // ---- The controller ----
    static Core::AppConfig& Config(Controller& c) { return *c.config; }
    static Core::ProfileStore& Profiles(Controller& c) { return *c.profiles; }
    static std::unique_ptr<Core::TimerResolution>& Timer(Controller& c) { return c.timer; }
    static std::unique_ptr<Core::GameMonitor>& Monitor(Controller& c) { return c.monitor; }
    static std::unique_ptr<Core::SleepBenchmark>& Benchmark(Controller& c) { return c.benchmark; }
    static std::unique_ptr<Core::Telemetry>& Telemetry(Controller& c) { return c.telemetry; }
    static std::unique_ptr<Core::FeedbackClient>& Feedback(Controller& c) { return c.feedback; }
    static std::unique_ptr<Core::EffectCheck>& EffectCheck(Controller& c) { return c.effectCheck; }
    static std::unique_ptr<Core::ResolutionSweep>& Sweep(Controller& c) { return c.sweep; }
    static Toast& ToastSlot(Controller& c) { return c.toast; }
    static std::string& ElevatedNote(Controller& c) { return c.elevatedNote; }
    static Core::TimerScopeVerdict& TimerScope(Controller& c) { return c.timerScope; }
    static void SetDetectedGame(Controller& c, bool active, std::wstring name = {}) {
        c.gameActive = active;
        c.activeGameName = std::move(name);
    }

    // ---- The shell ----
    static Ui::Page& CurrentPage(Ui::Shell& s) { return s.currentPage; }
    static Ui::ProfilesState& ProfilesPage(Ui::Shell& s) { return s.profiles; }
    static Ui::SettingsState& SettingsPage(Ui::Shell& s) { return s.settings; }
    static Ui::PrecisionHistory& History(Ui::Shell& s) { return s.history; }
    static float& ReadoutMs(Ui::Shell& s) { return s.readoutMs; }
    static int& BenchmarkTab(Ui::Shell& s) { return s.benchmarkTab; }
};
