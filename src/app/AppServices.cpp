#include "app/App.h"

#include "core/timer/TimerUnits.h"

void App::InitServices() {
    // The binding throws when ntdll lacks the timer calls; Initialize lets the exception
    // out, and wWinMain (EntryWin32.cpp) catches it and shows the start-up error box.
    timer = std::make_unique<Core::TimerResolution>();

    guard = std::make_unique<Core::CrashGuard>([this] { Core::WithdrawTimerRequest(timer.get()); });

    InitGameMonitor(std::make_unique<Core::GameMonitor>());

    benchmark = std::make_unique<Core::SleepBenchmark>();
    if (config->benchmarkRunning) benchmark->Start(1.0);

    tray = std::make_unique<Core::TrayIcon>();
    tray->onShowWindow = [this] { SetVisible(true); };
    tray->onHideWindow = [this] { SetVisible(false); };
    tray->onExit = [this] { RequestQuit(); };
    tray->onCommand = [this](unsigned int id) { OnTrayCommand(id); };
    tray->Add(hwnd);

    InitNetworkServices();
    InitDiagnostics();
    ReapplyLastResolution();
    UpdatePowerState(); // on battery with the option on, the request goes back at once
}

void App::StopWorkersAndSave() {
    // A running sweep gives its request back first, so the withdrawal below is the last.
    if (sweep) sweep->Cancel();
    if (effectCheck) effectCheck->Cancel();
    if (monitor) monitor->Stop();
    if (benchmark) benchmark->Stop();
    // Events raised before the worker stopped still belong to this run.
    DrainGameEvents();
    // The last chance to keep this run's changes: worth a short wait for a file that
    // another program holds for a moment (the frame is gone by now).
    if (config) config->Save(Core::SaveWait::Briefly);
    if (profiles) profiles->Save(Core::SaveWait::Briefly);
    if (tray) tray->Remove();
}

void App::InitGameMonitor(std::unique_ptr<Core::GameMonitor> gameMonitor) {
    monitor = std::move(gameMonitor);
    monitor->SetProfiles(profiles->profiles);
    // Worker thread: only queue the event; the main thread runs its effects.
    monitor->onGameDetected = [this](const Core::GameProfile& p) { gameEvents.Push({true, p}); };
    monitor->onGameExited = [this] { gameEvents.Push({false, {}}); };
    // The stored full-screen fallback, as switching detection on hands it over: the check
    // box and the monitor agree from the first cycle after a restart.
    monitor->SetMode(Core::DetectionModeFor(config->autoMode_windowFocusMode));
    if (config->autoMode_enabled) monitor->Start();
}

void App::SaveForSessionEnd() {
    if (config) config->Save();
    if (profiles) profiles->Save();
}

void App::EndSession() {
    StopWorkersAndSave();
    // No teardown may follow: the request goes back now, not in the timer's destructor.
    Core::WithdrawTimerRequest(timer.get());
}

App::~App() {
    StopWorkersAndSave();
    ShutdownPlatform();
    // Members now go in reverse declaration order; the guard's last callback runs before
    // the timer object is destroyed.
}
