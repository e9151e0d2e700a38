// The writes of settings and profiles (each saves its file once, on the main thread), and
// the benchmark, effect check and sweep the pages start and stop.
#include "control/Controller.h"

#include "core/config/AutoStart.h"
#include "core/effect/SweepPlan.h"
#include "core/os/TickCount.h"
#include "core/text/TextConvert.h"
#include "core/timer/TimerUnits.h"

#include <algorithm>

void Controller::SetGameDetection(bool enabled) {
    config->autoMode_enabled = enabled;
    if (enabled) {
        if (monitor) {
            monitor->SetProfiles(profiles->profiles);
            // The box shows the stored fallback setting; make the monitor follow it too.
            monitor->SetMode(Core::DetectionModeFor(config->autoMode_windowFocusMode));
            monitor->Start();
        }
    } else {
        if (monitor) monitor->Stop();
        // Events the worker raised before it stopped happened before this switch: run
        // them first, then clear the status they may have set.
        DrainGameEvents();
        gameActive = false;
        activeGameName.clear();
        // Set directly: no toast, no usage event, lastResolutionMs unchanged. A refusal
        // records nothing and shows nothing.
        if (timer && timer->setFn != nullptr) {
            TakeTimerFromDiagnostics();
            std::uint32_t units = 0;
            if (timer->Set(Core::MsToUnits(config->autoMode_idleResMs), units)) UpdateTrayTooltip();
        }
    }
    SaveConfig();
    TrackEvent("auto_mode_toggled", {{"enabled", enabled}});
}

void Controller::SetFullScreenFallback(bool enabled) {
    config->autoMode_windowFocusMode = enabled;
    if (monitor) monitor->SetMode(Core::DetectionModeFor(enabled));
    SaveConfig();
    TrackEvent("window_focus_mode_toggled", {{"enabled", enabled}});
}

// Only stored: the game events read these values when they happen.
void Controller::SetIdleResolution(double ms) {
    config->autoMode_idleResMs = ms;
    SaveConfig();
}

void Controller::SetGameResolution(double ms) {
    config->autoMode_gameResMs = ms;
    SaveConfig();
}

void Controller::SetLaunchWithWindows(bool enabled) {
    Core::AutoStart::SetEnabled(enabled);
    config->autoStart = enabled;
    SaveConfig();
}

bool Controller::LaunchesWithWindows() const { return Core::AutoStart::IsEnabled(); }

void Controller::SetStartMinimized(bool enabled) {
    config->ui_startMinimized = enabled;
    SaveConfig();
}

void Controller::SetMinimizeToTray(bool enabled) {
    config->ui_minimizeToTray = enabled;
    SaveConfig();
}

void Controller::SetTelemetryEnabled(bool enabled) {
    config->telemetry_enabled = enabled;
    // The sender's flag first: switching off must already stop this very event.
    if (telemetry) telemetry->enabled = enabled;
    TrackEvent("telemetry_preference_changed", {{"enabled", enabled}});
    SaveConfig();
}

void Controller::SetCheckUpdatesOnStartup(bool enabled) {
    config->checkUpdatesOnStartup = enabled;
    SaveConfig();
}

void Controller::SetReleaseOnBattery(bool enabled) {
    config->power_releaseOnBattery = enabled;
    SaveConfig();
    UpdatePowerState(); // takes effect at once, not at the next change of power source
}

void Controller::SetSweepPlan(double fromMs, double toMs, double stepMs, std::int32_t samples) {
    config->sweep_fromMs = fromMs;
    config->sweep_toMs = toMs;
    config->sweep_stepMs = stepMs;
    config->sweep_samples = samples;
    SaveConfig();
}

void Controller::RecordWindowPosition(std::int32_t x, std::int32_t y) {
    config->ui_windowX = x;
    config->ui_windowY = y;
}

void Controller::SetBenchmarkRunning(bool run) {
    if (!benchmark) return;
    if (run) benchmark->Start(1.0);
    else benchmark->Stop();
    // Remembered for the next start.
    config->benchmarkRunning = run;
    SaveConfig();
    TrackEvent(run ? "benchmark_started" : "benchmark_stopped", nullptr);
}

void Controller::PublishProfiles() {
    profiles->Save();
    if (monitor) monitor->SetProfiles(profiles->profiles);
}

void Controller::AddProfile(const Core::GameProfile& profile) {
    profiles->profiles.push_back(profile);
    PublishProfiles();
    TrackEvent("profile_created", {{"name", Core::WideToUtf8(profile.name)},
                                   {"process", Core::WideToUtf8(profile.process)},
                                   {"resolution_ms", profile.resMs}});
}

bool Controller::UpdateProfile(int index, const Core::GameProfile& profile) {
    std::vector<Core::GameProfile>& list = profiles->profiles;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return false;
    list[static_cast<std::size_t>(index)] = profile;
    PublishProfiles();
    TrackEvent("profile_updated", {{"name", Core::WideToUtf8(profile.name)},
                                   {"process", Core::WideToUtf8(profile.process)},
                                   {"resolution_ms", profile.resMs}});
    return true;
}

void Controller::RemoveProfile(int index) {
    std::vector<Core::GameProfile>& list = profiles->profiles;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
    lastRemoved = RemovedProfile{list[static_cast<std::size_t>(index)], static_cast<std::size_t>(index),
                                 Core::TickCountMs()};
    list.erase(list.begin() + index);
    PublishProfiles(); // no usage event for a removal
}

bool Controller::CanUndoRemove(std::uint64_t nowMs) const {
    return lastRemoved.has_value() && nowMs - lastRemoved->tick < kUndoRemoveMs;
}

void Controller::UndoRemove() {
    if (!lastRemoved) return;
    std::vector<Core::GameProfile>& list = profiles->profiles;
    const std::size_t at = std::min(lastRemoved->index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(lastRemoved->profile));
    lastRemoved.reset();
    PublishProfiles();
}

void Controller::StoreInProfile(int index, double ms) {
    std::vector<Core::GameProfile>& list = profiles->profiles;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
    list[static_cast<std::size_t>(index)].resMs = ms;
    PublishProfiles();
    ShowToast("Profile Updated", Core::WideToUtf8(list[static_cast<std::size_t>(index)].name).c_str());
}

bool Controller::BenchmarkRunning() const { return benchmark && benchmark->IsRunning(); }

Core::BenchmarkStats Controller::BenchmarkStats() const {
    return benchmark ? benchmark->GetStats() : Core::BenchmarkStats{};
}

std::vector<float> Controller::BenchmarkHistory() const {
    return benchmark ? benchmark->GetHistory() : std::vector<float>{};
}

bool Controller::EffectCheckRunning() const { return effectCheck && effectCheck->IsRunning(); }

Core::EffectReport Controller::EffectReport() const {
    return effectCheck ? effectCheck->GetReport() : Core::EffectReport{};
}

void Controller::StartEffectCheck() {
    if (!effectCheck) return;
    // A negative setting becomes 0, which the check refuses like any count out of range.
    const std::int32_t samples = config->sweep_samples;
    if (effectCheck->Start(samples > 0 ? static_cast<std::uint32_t>(samples) : 0u))
        TrackEvent("effect_check_started", nullptr);
}

void Controller::CancelEffectCheck() {
    if (effectCheck) effectCheck->Cancel();
}

bool Controller::SweepRunning() const { return sweep && sweep->IsRunning(); }

Core::SweepSnapshot Controller::SweepSnapshot() const {
    return sweep ? sweep->GetSnapshot() : Core::SweepSnapshot{};
}

void Controller::StartSweep() {
    if (!sweep) return;
    const Core::SweepPlan plan = Core::MakeSweepPlan(config->sweep_fromMs, config->sweep_toMs, config->sweep_stepMs,
                                                     config->sweep_settleMs, config->sweep_samples);
    // The request to come back to is the one the controller applied last.
    const std::uint32_t restore = timer && timer->active.load() ? Core::MsToUnits(config->lastResolutionMs) : 0;
    if (sweep->Start(plan, restore)) TrackEvent("sweep_started", {{"steps", Core::SweepSteps(plan).size()}});
}

void Controller::CancelSweep() {
    if (sweep) sweep->Cancel();
}

bool Controller::WorkerRunning() const { return BenchmarkRunning() || SweepRunning() || EffectCheckRunning(); }

void Controller::SendFeedback(const std::string& message, std::uint32_t kind, const std::string& contact,
                              std::function<void(bool delivered)> done) {
    if (!feedback) return;
    feedback->Send(message, kind, contact, std::move(done));
    TrackEvent("feedback_sent", {{"kind", static_cast<std::int32_t>(kind)}});
}
