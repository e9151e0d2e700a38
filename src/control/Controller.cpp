// Start-up and teardown, the resolution actions, the game events, the toast and the
// timer sample.
#include "control/Controller.h"

#include "core/config/SettingLimits.h"
#include "core/os/TickCount.h"
#include "core/text/TextConvert.h"
#include "core/timer/TimerUnits.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

bool ShouldReapply(double lastResolutionMs) { return lastResolutionMs > 0.0 && lastResolutionMs < 15.0; }

Controller::Controller()
    : config(std::make_unique<Core::AppConfig>()), profiles(std::make_unique<Core::ProfileStore>()) {}

Controller::~Controller() {
    StopWorkersAndSave();
    // Members now go in reverse declaration order; the guard's last callback runs before
    // the timer object is destroyed.
}

void Controller::LoadStores() {
    config->Load();
    profiles->Load();
    storesLoaded = true;
}

void Controller::UseTimer(std::unique_ptr<Core::TimerResolution> timerResolution) {
    timer = std::move(timerResolution);
}

void Controller::InitGameMonitor(std::unique_ptr<Core::GameMonitor> gameMonitor) {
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

void Controller::StopWorkersAndSave() {
    if (stopped) return;
    stopped = true;
    // A running sweep gives its request back first, so the withdrawal at the end is the last.
    if (sweep) sweep->Cancel();
    if (effectCheck) effectCheck->Cancel();
    if (monitor) monitor->Stop();
    if (benchmark) benchmark->Stop();
    // Events raised before the worker stopped still belong to this run.
    DrainGameEvents();
    if (!storesLoaded) return; // defaults never read from the user's files are not written over them
    // The last chance to keep this run's changes: worth a short wait for a file that
    // another program holds for a moment (the frame is gone by now).
    config->Save(Core::SaveWait::Briefly);
    configSpacing.Written(saveClock());
    profiles->Save(Core::SaveWait::Briefly);
}

void Controller::SaveForSessionEnd() {
    if (!storesLoaded) return;
    config->Save();
    configSpacing.Written(saveClock());
    profiles->Save();
}

void Controller::EndSession() {
    StopWorkersAndSave();
    // No teardown may follow: the request goes back now, not in the timer's destructor.
    Core::WithdrawTimerRequest(timer.get());
}

void Controller::Redraw() const {
    if (onRedraw) onRedraw();
}

void Controller::SaveConfig() {
    if (configSpacing.Request(saveClock())) config->Save();
}

void Controller::ShowFailureToast(const char* title, const char* message) {
    ShowToast(title, message);
    toast.failure = true;
    if (onNotice) onNotice(toast.title, toast.message);
}

void Controller::ShowToast(const char* title, const char* message) {
    toast.title = title != nullptr ? title : "";
    toast.message = message != nullptr ? message : "";
    toast.tick = Core::TickCountMs();
    toast.failure = false;
    Redraw();
}

void Controller::ExpireToast(std::uint64_t nowMs) {
    if (!toast.title.empty() && nowMs - toast.tick > 3000) toast.title.clear(); // the slot is free again
}

void Controller::TakeTimerFromDiagnostics() {
    // A running sweep gives back the request it found at its start, which a change made
    // meanwhile would otherwise be undone by; a running effect check would measure two
    // settings as one. Each ends before this returns, so what is then set stays in force.
    if (sweep && sweep->IsRunning()) sweep->Cancel();
    if (effectCheck && effectCheck->IsRunning()) effectCheck->Cancel();
}

ApplyOutcome Controller::ApplyResolution(double ms) {
    if (!timer || timer->setFn == nullptr) return ApplyOutcome::Refused;
    TakeTimerFromDiagnostics();
    if (batteryRule.HoldsBack()) {
        // On battery with the option on: remember the choice for mains power, request nothing.
        config->lastResolutionMs = ms;
        SaveConfig();
        char message[80];
        std::snprintf(message, sizeof message, "%.3f ms applies on mains power", ms);
        ShowToast("Saved for Mains Power", message);
        return ApplyOutcome::HeldBack;
    }
    std::uint32_t units = 0;
    if (!timer->Set(Core::MsToUnits(ms), units)) return ApplyOutcome::Refused; // nothing changed

    config->lastResolutionMs = ms; // the requested value, not the reported one
    SaveConfig();

    const double rate = Core::InterruptRateHz(units);
    char message[80];
    std::snprintf(message, sizeof message, "%.3f ms active  \xC2\xB7  %.0f Hz interrupt rate",
                  Core::UnitsToMs(units), rate);
    ShowToast("Timer Resolution Applied", message);
    TrackEvent("resolution_applied",
               {{"requested_ms", ms}, {"actual_ms", Core::UnitsToMs(units)}, {"interrupt_hz", rate}});
    UpdateTrayTooltip();
    return ApplyOutcome::Applied;
}

void Controller::RestoreDefault() {
    TakeTimerFromDiagnostics();
    if (timer && !timer->Release()) {
        // Still held: the saved value and the tooltip stay true to it.
        ShowFailureToast("Restore Refused", "The system kept the timer request; try again");
        UpdateTrayTooltip();
        return;
    }
    config->lastResolutionMs = 0.0;
    SaveConfig();
    ShowToast("Restored to System Default", "~15.6 ms  \xC2\xB7  ~64 Hz  \xC2\xB7  Power saving mode");
    TrackEvent("resolution_restored_default", nullptr);
    UpdateTrayTooltip();
}

void Controller::UpdateTrayTooltip() {
    wchar_t text[128];
    if (timer && timer->active.load()) {
        std::swprintf(text, 128, L"Quorvane \u2014 %.3f ms active", Core::UnitsToMs(timer->currentUnits.load()));
    } else {
        std::wcsncpy(text, L"Quorvane \u2014 default resolution", 127);
        text[127] = L'\0';
    }
    if (onTooltip) onTooltip(text);
    Redraw(); // called on every change of the request: the top bar and the readout follow
}

void Controller::ReapplyLastResolution() {
    if (!timer || !ShouldReapply(config->lastResolutionMs)) return;
    std::uint32_t units = 0;
    timer->Set(Core::MsToUnits(config->lastResolutionMs), units); // silent; result ignored
    Redraw();
}

void Controller::RunQuickCommand(QuickCommand command) {
    if (command != QuickCommand::None) TakeTimerFromDiagnostics();
    if (timer) {
        std::uint32_t units = 0;
        if (command == QuickCommand::Set05 && timer->setFn != nullptr) timer->Set(5000, units);
        else if (command == QuickCommand::Set10 && timer->setFn != nullptr) timer->Set(10000, units);
        else if (command == QuickCommand::Restore) timer->Release();
    }
    UpdateTrayTooltip();
}

void Controller::OnGameDetected(const Core::GameProfile& profile) {
    gameActive = true;
    activeGameName = profile.name;
    const double ms = ProfileRequestMs(profile.resMs);
    const ApplyOutcome outcome = ApplyResolution(ms);

    const std::string name = Core::WideToUtf8(profile.name);
    char title[160];
    char message[80];
    std::snprintf(title, sizeof title, "Game Detected: %s", name.c_str());
    switch (outcome) {
    case ApplyOutcome::Applied:
        std::snprintf(message, sizeof message, "%.1f ms resolution applied", ms);
        ShowToast(title, message);
        TrackEvent("game_detected", {{"game", name}, {"resolution_ms", ms}});
        break;
    case ApplyOutcome::HeldBack:
        std::snprintf(message, sizeof message, "On battery: %.1f ms applies on mains power", ms);
        ShowFailureToast(title, message);
        break;
    case ApplyOutcome::Refused:
        std::snprintf(message, sizeof message, "The system refused %.1f ms", ms);
        ShowFailureToast(title, message);
        break;
    }
}

void Controller::OnGameExited() {
    gameActive = false;
    activeGameName.clear();
    switch (ApplyResolution(config->autoMode_idleResMs)) {
    case ApplyOutcome::Applied:
        ShowToast("Game Exited", "Reverted to idle timer resolution");
        TrackEvent("game_exited", nullptr);
        break;
    case ApplyOutcome::HeldBack:
        ShowFailureToast("Game Exited", "On battery: the idle resolution applies on mains power");
        break;
    case ApplyOutcome::Refused:
        ShowFailureToast("Game Exited", "The system refused the idle resolution");
        break;
    }
}

void Controller::DrainGameEvents() {
    for (const GameEvent& e : gameEvents.Drain()) {
        if (e.detected) OnGameDetected(e.profile);
        else OnGameExited();
        Redraw(); // the top bar names the game
    }
}

void Controller::SampleTimer() {
    if (timer && timer->queryFn != nullptr &&
        timer->queryFn(&sample.coarsest, &sample.finest, &sample.current) == 0) {
        sample.valid = true;
    } else {
        sample.valid = false;
    }
}

bool Controller::RequestHeld() const { return timer && timer->active.load(); }

double Controller::ProfileRequestMs(double resMs) const {
    std::uint32_t coarsest = 0, finest = 0, current = 0;
    if (timer && timer->queryFn != nullptr && timer->queryFn(&coarsest, &finest, &current) == 0 && finest > 0 &&
        finest <= coarsest)
        return std::clamp(resMs, Core::UnitsToMs(finest), Core::UnitsToMs(coarsest));
    return Core::kResolutionMsRange.Clamp(resMs).value_or(Core::kDefaultProfileResMs);
}

void Controller::TrackEvent(const std::string& name, const nlohmann::json& params) {
    if (eventObserver) eventObserver(name, params);
    if (telemetry) telemetry->TrackEvent(name, params);
}
