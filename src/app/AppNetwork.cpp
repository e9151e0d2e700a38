// Network start-up: the operating-system text, the usage-event and feedback senders, the
// start-up event and the start-up update check.
#include "app/App.h"

#include "core/os/OsVersion.h"

namespace {
// Credentials of the analytics property the usage events are collected in.
constexpr const char* kMeasurementId = "G-Q4M7TZ2WHN";
constexpr const char* kApiSecret = "Kd7wQpR2xNf5-ZtLm8YcVa";
} // namespace

void App::InitNetworkServices() {
    const std::string os = Core::OperatingSystemText();
    telemetry = std::make_unique<Core::Telemetry>(kMeasurementId, kApiSecret, config->telemetry_client_id,
                                                  kAppVersion, os);
    telemetry->enabled = config->telemetry_enabled;
    feedback = std::make_unique<Core::FeedbackClient>(kAppVersion, os, config->telemetry_client_id);
    if (config->telemetry_enabled)
        telemetry->TrackEvent("app_start", {{"app_version", kAppVersion}, {"start_minimized", config->ui_startMinimized}});
    if (config->checkUpdatesOnStartup) StartUpdateCheck(true);
}

void App::TrackEvent(const std::string& name, const nlohmann::json& params) {
    if (eventObserver) eventObserver(name, params);
    if (telemetry) telemetry->TrackEvent(name, params);
}
