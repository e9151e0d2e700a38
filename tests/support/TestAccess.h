#pragma once
// The tests' door into the private state of the host and the shell, on top of the
// controller's (ControllerAccess.h): they set up cases the actions cannot reach and read
// what a frame left behind. The program itself never uses it.
#include "app/App.h"
#include "support/ControllerAccess.h"

#include <memory>

struct TestAccess : ControllerAccess {
    // ---- The host ----
    static Controller& ControllerOf(App& app) { return app.controller; }
    static Ui::Shell& ShellOf(App& app) { return app.shell; }
    static Core::TrayIcon& Tray(App& app) { return *app.tray; }
    static void SetVisible(App& app, bool show) { app.SetVisible(show); }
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

    // ---- The shell ----
    static Ui::Page& CurrentPage(Ui::Shell& s) { return s.currentPage; }
    static Ui::ProfilesState& ProfilesPage(Ui::Shell& s) { return s.profiles; }
    static Ui::SettingsState& SettingsPage(Ui::Shell& s) { return s.settings; }
    static Ui::PrecisionHistory& History(Ui::Shell& s) { return s.history; }
    static float& ReadoutMs(Ui::Shell& s) { return s.readoutMs; }
    static int& BenchmarkTab(Ui::Shell& s) { return s.benchmarkTab; }
};
