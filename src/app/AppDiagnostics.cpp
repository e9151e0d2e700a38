// The diagnostics beyond setting a number: whether a request reaches other programs, the
// effect check, the best-resolution search, and the battery option.
#include "app/App.h"

#include "core/effect/ElevatedCommand.h"
#include "core/effect/SleepProbe.h"
#include "core/effect/SystemFacts.h"
#include "core/os/DetachedTask.h"
#include "core/timer/TimerUnits.h"

void App::InitDiagnostics() {
    if (!timer) return;
    effectCheck = std::make_unique<Core::EffectCheck>(*timer, Core::MakeSleepProbe(Core::CurrentExecutablePath()));
    sweep = std::make_unique<Core::ResolutionSweep>(*timer);
    RefreshTimerScope();
}

void App::RefreshTimerScope() {
    timerScope = Core::AssessTimerScope(Core::ReadSystemFacts(timer && timer->throttlingOptOut));
}

void App::ChangeGlobalTimerValue(bool enable) {
    // The consent prompt blocks until the user answers: run it off the main thread; the
    // outcome is collected on the main thread by PollElevatedChange, which every frame
    // calls before it draws.
    // Detached: a prompt left open while the program quits never holds up its exit.
    const Core::ElevatedCommand command = Core::BuildGlobalTimerCommand(enable, Core::SystemDirectory());
    elevatedNote = "Waiting for the consent prompt...";
    elevatedPending = Core::StartDetached<Core::ElevatedResult>(
        [command] { return Core::RunElevated(command, 30000); },
        [](const std::string& why) {
            return Core::ElevatedResult{Core::ElevatedOutcome::NotStarted, 0, why};
        });
    elevatedEnable = enable;
}

void App::PollElevatedChange() {
    if (!elevatedPending.valid()) return;
    if (elevatedPending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    Core::ElevatedResult result;
    try {
        result = elevatedPending.get();
    } catch (...) {
        result.failure = Core::CurrentExceptionText();
    }
    elevatedNote = Core::DescribeElevatedResult(result, elevatedEnable);
    RefreshTimerScope();
    TrackEvent("global_timer_value_changed",
               {{"enable", elevatedEnable}, {"done", result.outcome == Core::ElevatedOutcome::Done}});
}

void App::UpdatePowerState() {
    if (!timer || !config || !powerSource) return;
    const Core::BatteryAction action =
        batteryRule.Update(config->power_releaseOnBattery, powerSource(), timer->active.load());
    if (action == Core::BatteryAction::Release) {
        TakeTimerFromDiagnostics();
        timer->Release();
        ShowToast("On Battery", "Timer resolution given back until mains power returns");
        UpdateTrayTooltip();
    } else if (action == Core::BatteryAction::Reapply) {
        TakeTimerFromDiagnostics();
        if (ShouldReapply(config->lastResolutionMs)) {
            std::uint32_t units = 0;
            timer->Set(Core::MsToUnits(config->lastResolutionMs), units);
        }
        ShowToast("On Mains Power", "Timer resolution taken again");
        UpdateTrayTooltip();
    }
}
