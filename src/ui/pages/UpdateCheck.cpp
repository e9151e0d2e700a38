// The update check from the interface's side: started in the background (at start-up
// silently, or by the Settings button), polled once per frame, its result turned into the
// status line, a toast and a usage event.
#include "app/App.h"
#include "core/os/DetachedTask.h"
#include "net/WebAddress.h"

#include <chrono>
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

} // namespace

void App::StartUpdateCheck(bool silent) {
    Ui::SettingsState& s = settingsPage;
    if (s.updateChecking) return;
    s.updateChecking = true;
    s.updateSilent = silent;
    s.updateStatusText = "Checking...";
    s.updateDownloadUrl.clear();
    // The task owns a copy of what it runs: it touches nothing of App. Detached, so that
    // leaving (or dropping the future) never waits for a silent server.
    std::function<Core::UpdateCheckResult()> check = s.checkForUpdates ? s.checkForUpdates : CheckManifest;
    s.updateFuture = Core::StartDetached<Core::UpdateCheckResult>(std::move(check), FailedCheck);
}

void App::PollUpdateCheck() {
    Ui::SettingsState& s = settingsPage;
    if (!s.updateChecking || !s.updateFuture.valid()) return;
    if (s.updateFuture.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;

    Core::UpdateCheckResult result; // a network failure unless the task delivers
    try {
        result = s.updateFuture.get();
    } catch (...) {
        result = FailedCheck("no result");
    }
    s.updateFuture = {};
    s.updateChecking = false;

    switch (result.status) {
    case Core::UpdateStatus::UpdateAvailable:
        s.updateStatusText = "Update available: v" + DisplayVersion(result.latestVersion);
        // Only a web address is offered for download: the manifest is remote input, and the
        // shell would just as well start a program, a file or a share it names.
        s.updateDownloadUrl = Core::IsWebAddress(result.downloadUrl) ? result.downloadUrl : std::string();
        ShowToast("Update available", result.latestVersion.c_str());
        TrackEvent("update_available", {{"latest_version", result.latestVersion}});
        break;
    case Core::UpdateStatus::UpToDate:
        s.updateStatusText = "You are up to date";
        s.updateDownloadUrl.clear();
        if (!s.updateSilent) ShowToast("No updates found", kAppVersion);
        TrackEvent("update_check_up_to_date", nullptr);
        break;
    case Core::UpdateStatus::InvalidMetadata:
        s.updateStatusText = "Update check failed (invalid metadata)";
        s.updateDownloadUrl.clear();
        if (!s.updateSilent) ShowToast("Update check failed", "Invalid server response");
        TrackEvent("update_check_error", {{"type", "parse"}});
        break;
    case Core::UpdateStatus::NetworkError:
    default:
    {
        // A check that threw or found no thread says so; the event keeps its two types.
        const bool failed = IsFailedCheck(result);
        s.updateStatusText = failed ? result.error : "Update check failed (network)";
        s.updateDownloadUrl.clear();
        if (!s.updateSilent)
            ShowToast("Update check failed", failed ? result.error.c_str() : "Could not reach update server");
        TrackEvent("update_check_error", {{"type", "network"}});
        break;
    }
    }
}
