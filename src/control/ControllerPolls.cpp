// What the controller collects once a frame (and on the idle window's slow tick): the
// update check's and the elevated change's results, the workers' faults, the power
// source and failed saves. Also the commands of other copies.
#include "control/Controller.h"

#include "core/AppVersion.h"
#include "core/effect/SystemFacts.h"
#include "core/games/ProcessMatch.h"
#include "core/os/DetachedTask.h"
#include "core/text/TextConvert.h"
#include "core/timer/TimerUnits.h"
#include "net/WebAddress.h"

#include <chrono>
#include <optional>
#include <utility>

namespace {

Core::UpdateCheckResult CheckManifest() {
    return Core::UpdateChecker().CheckForUpdates(kAppVersion, Core::UpdateChecker::ManifestUrl());
}

// What a check that threw, or found no thread to run on, reports: its own status line
// rather than the network failure it is not.
constexpr const char* kCheckFailed = "Update check failed: ";

Core::UpdateCheckResult FailedCheck(const std::string& why) {
    Core::UpdateCheckResult result;
    result.currentVersion = kAppVersion;
    result.error = kCheckFailed + why;
    return result;
}

bool IsFailedCheck(const Core::UpdateCheckResult& result) {
    return result.status == Core::UpdateStatus::NetworkError && result.error.rfind(kCheckFailed, 0) == 0;
}

// The version as the status line shows it after its own "v": without a leading v of the
// manifest's, which would otherwise read "vv2.0".
std::string DisplayVersion(const std::string& version) {
    if (!version.empty() && (version[0] == 'v' || version[0] == 'V')) return version.substr(1);
    return version;
}

struct StoreTitles {
    const char* notSaved;
    const char* notKept; // the rejected file could not be kept as .bad; saving went on
};

constexpr std::uint64_t kSaveRetryMs = 1000;

// A save on the main thread is tried once and never sleeps; a failed one is tried again
// each second (the change is in memory only meanwhile) and the user is told once, when
// the retry failed as well, so that a virus scanner holding the file for a moment raises
// no alarm.
template <typename Store, typename Toast>
void Follow(const Store& store, SaveWatch& watch, const StoreTitles& titles, std::uint64_t nowMs,
            const Toast& showToast) {
    const std::string note = store.TakeSaveNote();
    if (!note.empty()) showToast(titles.notKept, note.c_str());
    if (store.SaveFailure().empty()) {
        watch = {};
        return;
    }
    if (watch.retryAtMs == 0) watch.retryAtMs = nowMs + kSaveRetryMs;
    if (nowMs < watch.retryAtMs) return;
    store.Save();
    watch.retryAtMs = nowMs + kSaveRetryMs;
    const std::string reason = store.SaveFailure();
    if (reason.empty()) {
        watch = {};
    } else if (!watch.reported) {
        showToast(titles.notSaved, reason.c_str());
        watch.reported = true;
    }
}

} // namespace

void Controller::StartUpdateCheck(bool silent) {
    if (update.checking) return;
    update.checking = true;
    updateSilent = silent;
    update.statusText = "Checking...";
    update.downloadUrl.clear();
    // The task owns a copy of what it runs: it touches nothing of the controller.
    // Detached, so that leaving (or dropping the future) never waits for a silent server.
    std::function<Core::UpdateCheckResult()> check = checkForUpdates ? checkForUpdates : CheckManifest;
    updateFuture = Core::StartDetached<Core::UpdateCheckResult>(std::move(check), FailedCheck);
}

void Controller::PollUpdateCheck() {
    if (!update.checking || !updateFuture.valid()) return;
    if (updateFuture.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;

    Core::UpdateCheckResult result; // a network failure unless the task delivers
    try {
        result = updateFuture.get();
    } catch (...) {
        result = FailedCheck("no result");
    }
    updateFuture = {};
    update.checking = false;

    switch (result.status) {
    case Core::UpdateStatus::UpdateAvailable:
        update.statusText = "Update available: v" + DisplayVersion(result.latestVersion);
        // Only a web address is offered for download: the manifest is remote input, and the
        // shell would just as well start a program, a file or a share it names.
        update.downloadUrl = Core::IsWebAddress(result.downloadUrl) ? result.downloadUrl : std::string();
        ShowToast("Update available", result.latestVersion.c_str());
        if (onNotice) onNotice(toast.title, toast.message);
        TrackEvent("update_available", {{"latest_version", result.latestVersion}});
        break;
    case Core::UpdateStatus::UpToDate:
        update.statusText = "You are up to date";
        update.downloadUrl.clear();
        if (!updateSilent) ShowToast("No updates found", kAppVersion);
        TrackEvent("update_check_up_to_date", nullptr);
        break;
    case Core::UpdateStatus::InvalidMetadata:
        update.statusText = "Update check failed (invalid metadata)";
        update.downloadUrl.clear();
        if (!updateSilent) ShowFailureToast("Update check failed", "Invalid server response");
        TrackEvent("update_check_error", {{"type", "parse"}});
        break;
    case Core::UpdateStatus::NetworkError:
    default: {
        // A check that threw or found no thread says so; the event keeps its two types.
        const bool failed = IsFailedCheck(result);
        update.statusText = failed ? result.error : "Update check failed (network)";
        update.downloadUrl.clear();
        if (!updateSilent)
            ShowFailureToast("Update check failed", failed ? result.error.c_str() : "Could not reach update server");
        TrackEvent("update_check_error", {{"type", "network"}});
        break;
    }
    }
}

void Controller::RefreshTimerScope() {
    timerScope = Core::AssessTimerScope(Core::ReadSystemFacts(timer && timer->throttlingOptOut));
}

void Controller::ChangeGlobalTimerValue(bool enable) {
    // The consent prompt blocks until the user answers: it runs off the main thread, and
    // PollElevatedChange collects the outcome on the main thread each frame. Detached: a
    // prompt left open while the program quits never holds up its exit.
    Core::ElevatedCommand command = Core::BuildGlobalTimerCommand(enable, Core::SystemDirectory());
    command.owner = promptOwner; // in front, not behind other windows
    elevatedNote = "Waiting for the consent prompt...";
    elevatedPending = Core::StartDetached<Core::ElevatedResult>(
        [command, run = runElevated] { return run(command, 30000); },
        [](const std::string& why) {
            return Core::ElevatedResult{Core::ElevatedOutcome::NotStarted, 0, why};
        });
    elevatedEnable = enable;
}

void Controller::PollElevatedChange() {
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

void Controller::UpdatePowerState() {
    if (!timer || !powerSource) return;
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

void Controller::PollWorkerFaults() {
    const auto show = [this](const char* title, const std::optional<std::string>& text) {
        if (text) ShowFailureToast(title, text->c_str());
    };
    if (monitor) show("Gaming Mode", monitor->TakeFault());
    if (benchmark) show("Benchmark", benchmark->TakeFault());
    if (telemetry) show("Usage Statistics", telemetry->TakeFault());
}

void Controller::CheckSaves(std::uint64_t nowMs) {
    if (configSpacing.Due(nowMs)) {
        config->Save();
        configSpacing.Written(nowMs);
    }
    const auto showToast = [this](const char* title, const char* text) { ShowFailureToast(title, text); };
    Follow(*config, configSaves, {"Settings not saved", "Old settings not kept"}, nowMs, showToast);
    Follow(*profiles, profileSaves, {"Profiles not saved", "Old profiles not kept"}, nowMs, showToast);
}

Core::CommandAnswer Controller::RunCommand(const Core::Command& command) {
    const auto toastLine = [this] { return toast.title + ": " + toast.message; };
    switch (command.kind) {
    case Core::CommandKind::Status:
        return {Core::kCommandDone, Core::FormatStatusJson(Status())};
    case Core::CommandKind::Restore:
        RestoreDefault();
        // The Dashboard reports the restore whatever the kernel said; a script is told.
        if (RequestHeld()) return {Core::kCommandRefused, "The system refused to give the timer request back"};
        return {Core::kCommandDone, toastLine()};
    case Core::CommandKind::Apply:
        if (ApplyResolution(command.ms) == ApplyOutcome::Refused)
            return {Core::kCommandRefused, "The system refused the timer request"};
        return {Core::kCommandDone, toastLine()};
    case Core::CommandKind::Profile:
        break;
    }
    // The profile the game monitor would pick for a process of this name.
    const Core::GameProfile* found = Core::MatchProcessNames(profiles->profiles, {command.process});
    if (found == nullptr) return {Core::kCommandBadArguments, "No profile for " + Core::WideToUtf8(command.process)};
    const Core::GameProfile profile = *found; // the action may not touch the list, but keep a copy
    if (ApplyResolution(ProfileRequestMs(profile.resMs)) == ApplyOutcome::Refused)
        return {Core::kCommandRefused, "The system refused the timer request"};
    return {Core::kCommandDone, Core::WideToUtf8(profile.name) + " profile: " + toastLine()};
}

Core::TimerStatus Controller::Status() const {
    Core::TimerStatus status;
    status.version = kAppVersion;
    status.running = true;
    if (timer) {
        Core::QueryTimerInto(timer->queryFn, status);
        status.requestHeld = timer->active.load();
        status.requestUnits = status.requestHeld ? timer->currentUnits.load() : 0;
    }
    status.gamingMode = config->autoMode_enabled;
    if (gameActive) status.game = Core::WideToUtf8(activeGameName);
    return status;
}
