#include "app/App.h"

#include "core/os/TickCount.h"
#include "core/text/TextConvert.h"
#include "core/timer/TimerUnits.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

bool ShouldReapply(double lastResolutionMs) { return lastResolutionMs > 0.0 && lastResolutionMs < 15.0; }

float ToastOpacity(std::uint64_t ageMs) {
    const float t = static_cast<float>(ageMs) / 3000.0f;
    float a = 1.0f;
    if (t < 0.08f) a = t / 0.08f;
    else if (t > 0.82f) a = (1.0f - t) / 0.18f;
    return std::clamp(a, 0.0f, 1.0f);
}

float EaseDisplay(float current, float target, float deltaSeconds) {
    if (current < 0.0f) return target; // first frame: show the value at once
    const float k = std::min(1.0f, std::clamp(deltaSeconds, 0.001f, 0.05f) * 10.0f);
    return current + k * (target - current);
}

void App::ShowToast(const char* title, const char* message) {
    toastTitle = title != nullptr ? title : "";
    toastMessage = message != nullptr ? message : "";
    toastTick = Core::TickCountMs();
    MarkDirty();
}

void App::TakeTimerFromDiagnostics() {
    if (sweep && sweep->IsRunning()) sweep->Cancel();
    if (effectCheck && effectCheck->IsRunning()) effectCheck->Cancel();
}

bool App::ApplyResolution(double ms) {
    if (!timer || timer->setFn == nullptr) return false;
    TakeTimerFromDiagnostics();
    if (batteryRule.HoldsBack()) {
        // On battery with the option on: remember the choice for mains power, request nothing.
        config->lastResolutionMs = ms;
        config->Save();
        char message[80];
        std::snprintf(message, sizeof message, "%.3f ms applies on mains power", ms);
        ShowToast("Saved for Mains Power", message);
        return true;
    }
    std::uint32_t units = 0;
    if (!timer->Set(Core::MsToUnits(ms), units)) return false; // refused: nothing visible changes

    config->lastResolutionMs = ms; // the requested value, not the reported one
    config->Save();

    const double rate = Core::InterruptRateHz(units);
    char message[80];
    std::snprintf(message, sizeof message, "%.3f ms active  \xC2\xB7  %.0f Hz interrupt rate",
                  Core::UnitsToMs(units), rate);
    ShowToast("Timer Resolution Applied", message);
    TrackEvent("resolution_applied",
               {{"requested_ms", ms}, {"actual_ms", Core::UnitsToMs(units)}, {"interrupt_hz", rate}});
    UpdateTrayTooltip();
    return true;
}

void App::RestoreDefault() {
    TakeTimerFromDiagnostics();
    if (timer) timer->Release(); // a refusal is ignored: the rest runs anyway
    config->lastResolutionMs = 0.0;
    config->Save();
    ShowToast("Restored to System Default",
              "~15.6 ms  \xC2\xB7  ~64 Hz  \xC2\xB7  Power saving mode");
    TrackEvent("resolution_restored_default", nullptr);
    UpdateTrayTooltip();
}

void App::UpdateTrayTooltip() {
    wchar_t text[128];
    if (timer && timer->active.load()) {
        std::swprintf(text, 128, L"Quorvane \u2014 %.3f ms active", Core::UnitsToMs(timer->currentUnits.load()));
    } else {
        std::wcsncpy(text, L"Quorvane \u2014 default resolution", 127);
        text[127] = L'\0';
    }
    if (tray) tray->SetTooltip(text);
    MarkDirty(); // called on every change of the request: the top bar and the readout follow
}

void App::ReapplyLastResolution() {
    if (!timer || !config || !ShouldReapply(config->lastResolutionMs)) return;
    std::uint32_t units = 0;
    timer->Set(Core::MsToUnits(config->lastResolutionMs), units); // silent; result ignored
    MarkDirty();
}

void App::OnTrayCommand(unsigned int id) {
    if (id == Core::ID_TRAY_SET_05 || id == Core::ID_TRAY_SET_10 || id == Core::ID_TRAY_RESTORE)
        TakeTimerFromDiagnostics();
    if (timer) {
        std::uint32_t units = 0;
        if (id == Core::ID_TRAY_SET_05 && timer->setFn != nullptr) timer->Set(5000, units);
        else if (id == Core::ID_TRAY_SET_10 && timer->setFn != nullptr) timer->Set(10000, units);
        else if (id == Core::ID_TRAY_RESTORE) timer->Release();
    }
    UpdateTrayTooltip();
}

void App::OnGameDetected(const Core::GameProfile& profile) {
    gameActive = true;
    activeGameName = profile.name;
    ApplyResolution(profile.resMs);

    const std::string name = Core::WideToUtf8(profile.name);
    char title[160];
    char message[64];
    std::snprintf(title, sizeof title, "Game Detected: %s", name.c_str());
    std::snprintf(message, sizeof message, "%.1f ms resolution applied", profile.resMs);
    ShowToast(title, message);
    TrackEvent("game_detected", {{"game", name}, {"resolution_ms", profile.resMs}});
}

void App::OnGameExited() {
    gameActive = false;
    activeGameName.clear();
    ApplyResolution(config->autoMode_idleResMs);
    ShowToast("Game Exited", "Reverted to idle timer resolution");
    TrackEvent("game_exited", nullptr);
}

void App::DrainGameEvents() {
    for (const GameEvent& e : gameEvents.Drain()) {
        if (e.detected) OnGameDetected(e.profile);
        else OnGameExited();
        MarkDirty(); // the top bar names the game
    }
}
