// The services the program starts with: the timer, the crash guard, the game monitor and
// the benchmark, the usage-event and feedback senders, the diagnostics.
#include "control/Controller.h"

#include "core/config/AutoStart.h"
#include "core/effect/SleepProbe.h"
#include "core/effect/SystemFacts.h"
#include "core/os/OsVersion.h"

namespace {

// Credentials of the analytics property the usage events are collected in.
constexpr const char* kMeasurementId = "G-Q4M7TZ2WHN";
constexpr const char* kApiSecret = "Kd7wQpR2xNf5-ZtLm8YcVa";

} // namespace

void Controller::Start() {
    // The binding throws when ntdll lacks the timer calls; the host lets the exception
    // out, and wWinMain (EntryWin32.cpp) catches it and shows the start-up error box.
    UseTimer(std::make_unique<Core::TimerResolution>());
    guard = std::make_unique<Core::CrashGuard>([this] { Core::WithdrawTimerRequest(timer.get()); });
    InitGameMonitor(std::make_unique<Core::GameMonitor>());
    benchmark = std::make_unique<Core::SleepBenchmark>();
    if (config->benchmarkRunning) benchmark->Start(1.0);
    InitNetworkServices();
    InitDiagnostics();
    ReapplyLastResolution();
    UpdatePowerState(); // on battery with the option on, the request goes back at once
    // Moved since the option was set: the logon start would run whatever sits at the old
    // path (or nothing); it follows this copy instead.
    if (config->autoStart) Core::AutoStart::FollowMovedProgram();
}

void Controller::InitNetworkServices() {
    const std::string os = Core::OperatingSystemText();
    telemetry = std::make_unique<Core::Telemetry>(kMeasurementId, kApiSecret, config->telemetry_client_id,
                                                  kAppVersion, os);
    telemetry->enabled = config->telemetry_enabled;
    feedback = std::make_unique<Core::FeedbackClient>(kAppVersion, os, config->telemetry_client_id);
    if (config->telemetry_enabled)
        telemetry->TrackEvent("app_start", {{"app_version", kAppVersion}, {"start_minimized", config->ui_startMinimized}});
    if (config->checkUpdatesOnStartup) StartUpdateCheck(true);
}

void Controller::InitDiagnostics() {
    if (!timer) return;
    effectCheck = std::make_unique<Core::EffectCheck>(*timer, Core::MakeSleepProbe(Core::CurrentExecutablePath()));
    sweep = std::make_unique<Core::ResolutionSweep>(*timer);
    RefreshTimerScope();
}
