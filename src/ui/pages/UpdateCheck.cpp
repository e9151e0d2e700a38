// The update check from the interface's side: started in the background (at start-up
// silently, or by the Settings button), polled once per frame, its result turned into the
// status line, a toast and a usage event.
#include "app/App.h"
#include "net/WebAddress.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

namespace {

Core::UpdateCheckResult CheckManifest() {
    return Core::UpdateChecker().CheckForUpdates(kAppVersion, Core::UpdateChecker::ManifestUrl());
}

// A future that already holds a network failure: what a check that could not start reports.
std::future<Core::UpdateCheckResult> FailedCheck() {
    std::promise<Core::UpdateCheckResult> promise;
    Core::UpdateCheckResult result;
    result.currentVersion = kAppVersion;
    result.error = "Could not start the update check";
    promise.set_value(std::move(result));
    return promise.get_future();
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
    // The task owns a copy of what it runs: it touches nothing of App.
    std::function<Core::UpdateCheckResult()> check = s.checkForUpdates ? s.checkForUpdates : CheckManifest;
    try {
        s.updateFuture = std::async(std::launch::async, std::move(check));
    } catch (const std::system_error&) {
        // No thread to run it on: report it as the failure it is rather than "Checking..." forever.
        s.updateFuture = FailedCheck();
    }
}

void App::PollUpdateCheck() {
    Ui::SettingsState& s = settingsPage;
    if (!s.updateChecking || !s.updateFuture.valid()) return;
    if (s.updateFuture.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;

    Core::UpdateCheckResult result; // a network failure unless the task delivers
    try {
        result = s.updateFuture.get();
    } catch (const std::exception&) {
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
        s.updateStatusText = "Update check failed (network)";
        s.updateDownloadUrl.clear();
        if (!s.updateSilent) ShowToast("Update check failed", "Could not reach update server");
        TrackEvent("update_check_error", {{"type", "network"}});
        break;
    }
}
