#include "core/config/AppConfig.h"
#include "core/config/AppData.h"
#include "core/config/AtomicFile.h"
#include "core/config/JsonFile.h"

namespace Core {
namespace {

constexpr wchar_t kFileName[] = L"config.json";

std::recursive_mutex& ConfigMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

void AppConfig::Load() { LoadFrom(GetAppDataDirectory()); }

void AppConfig::Save() const { SaveTo(GetAppDataDirectory()); }

std::wstring AppConfig::GetConfigPath() { return JoinPath(GetAppDataDirectory(), kFileName); }

std::unique_lock<std::recursive_mutex> AppConfig::LockForUpdate() {
    return std::unique_lock<std::recursive_mutex>(ConfigMutex());
}

void AppConfig::LoadFrom(const std::wstring& folder) {
    const std::lock_guard<std::recursive_mutex> hold(ConfigMutex());
    keepRejectedFile = false;
    CreateAppDataDirectory(folder);

    std::string bytes;
    if (!ReadFileBytes(JoinPath(folder, kFileName), bytes)) {
        telemetry_client_id = GenerateClientId();
        return;
    }
    // Keys in this fixed order, each assigned at once: a value of the wrong type (null
    // included) throws, which keeps the fields read before it and leaves the rest.
    const AppConfig defaults;
    try {
        const nlohmann::json doc = ReadFirstJsonValue(bytes);
        autoMode_enabled = doc.value("autoMode_enabled", defaults.autoMode_enabled);
        autoMode_idleResMs = doc.value("autoMode_idleResMs", defaults.autoMode_idleResMs);
        autoMode_gameResMs = doc.value("autoMode_gameResMs", defaults.autoMode_gameResMs);
        autoMode_windowFocusMode = doc.value("autoMode_windowFocusMode", defaults.autoMode_windowFocusMode);
        ui_startMinimized = doc.value("ui_startMinimized", defaults.ui_startMinimized);
        ui_minimizeToTray = doc.value("ui_minimizeToTray", defaults.ui_minimizeToTray);
        ui_showInTaskbar = doc.value("ui_showInTaskbar", defaults.ui_showInTaskbar);
        // Integers: a floating value is truncated toward zero, a boolean gives 0 or 1.
        ui_windowX = doc.value("ui_windowX", defaults.ui_windowX);
        ui_windowY = doc.value("ui_windowY", defaults.ui_windowY);
        autoStart = doc.value("autoStart", defaults.autoStart);
        lastResolutionMs = doc.value("lastResolutionMs", defaults.lastResolutionMs);
        benchmarkRunning = doc.value("benchmarkRunning", defaults.benchmarkRunning);
        telemetry_enabled = doc.value("telemetry_enabled", defaults.telemetry_enabled);
        checkUpdatesOnStartup = doc.value("checkUpdatesOnStartup", defaults.checkUpdatesOnStartup);
        telemetry_client_id = doc.value("telemetry_client_id", defaults.telemetry_client_id);
        power_releaseOnBattery = doc.value("power_releaseOnBattery", defaults.power_releaseOnBattery);
        sweep_fromMs = doc.value("sweep_fromMs", defaults.sweep_fromMs);
        sweep_toMs = doc.value("sweep_toMs", defaults.sweep_toMs);
        sweep_stepMs = doc.value("sweep_stepMs", defaults.sweep_stepMs);
        sweep_settleMs = doc.value("sweep_settleMs", defaults.sweep_settleMs);
        sweep_samples = doc.value("sweep_samples", defaults.sweep_samples);
    } catch (...) {
        keepRejectedFile = true;
    }
    if (telemetry_client_id.empty()) telemetry_client_id = GenerateClientId();
}

void AppConfig::SaveTo(const std::wstring& folder) const {
    const std::lock_guard<std::recursive_mutex> hold(ConfigMutex());
    try {
        nlohmann::json doc = nlohmann::json::object();
        doc["autoMode_enabled"] = autoMode_enabled;
        doc["autoMode_idleResMs"] = autoMode_idleResMs;
        doc["autoMode_gameResMs"] = autoMode_gameResMs;
        doc["autoMode_windowFocusMode"] = autoMode_windowFocusMode;
        doc["ui_startMinimized"] = ui_startMinimized;
        doc["ui_minimizeToTray"] = ui_minimizeToTray;
        doc["ui_showInTaskbar"] = ui_showInTaskbar;
        doc["ui_windowX"] = ui_windowX;
        doc["ui_windowY"] = ui_windowY;
        doc["autoStart"] = autoStart;
        doc["lastResolutionMs"] = lastResolutionMs;
        doc["benchmarkRunning"] = benchmarkRunning;
        doc["telemetry_enabled"] = telemetry_enabled;
        doc["checkUpdatesOnStartup"] = checkUpdatesOnStartup;
        doc["telemetry_client_id"] = telemetry_client_id;
        doc["power_releaseOnBattery"] = power_releaseOnBattery;
        doc["sweep_fromMs"] = sweep_fromMs;
        doc["sweep_toMs"] = sweep_toMs;
        doc["sweep_stepMs"] = sweep_stepMs;
        doc["sweep_settleMs"] = sweep_settleMs;
        doc["sweep_samples"] = sweep_samples;
        SaveJsonFile(folder, kFileName, doc, keepRejectedFile);
    } catch (...) {
        // Saving is best effort: the record stays in memory and the next save tries again.
    }
}

} // namespace Core
