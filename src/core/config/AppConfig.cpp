#include "core/config/AppConfig.h"
#include "core/config/AppData.h"
#include "core/config/JsonFile.h"
#include "core/config/SettingLimits.h"

namespace Core {
namespace {

constexpr wchar_t kFileName[] = L"config.json";

std::recursive_mutex& ConfigMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

void AppConfig::Load() { LoadFrom(GetAppDataDirectory()); }

void AppConfig::Save(SaveWait wait) const { SaveTo(GetAppDataDirectory(), wait); }

std::wstring AppConfig::GetConfigPath() { return JoinPath(GetAppDataDirectory(), kFileName); }

std::unique_lock<std::recursive_mutex> AppConfig::LockForUpdate() {
    return std::unique_lock<std::recursive_mutex>(ConfigMutex());
}

std::string AppConfig::SaveFailure() const {
    const std::lock_guard<std::recursive_mutex> hold(ConfigMutex());
    return file.FailureReason();
}

std::string AppConfig::TakeSaveNote() const {
    const std::lock_guard<std::recursive_mutex> hold(ConfigMutex());
    return file.TakeNote();
}

void AppConfig::LoadFrom(const std::wstring& folder) {
    const std::lock_guard<std::recursive_mutex> hold(ConfigMutex());
    std::string bytes;
    if (file.Load(folder, bytes) != StoreFile::LoadResult::Read) {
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
        ui_windowX = ReadInt32Setting(doc, "ui_windowX", defaults.ui_windowX);
        ui_windowY = ReadInt32Setting(doc, "ui_windowY", defaults.ui_windowY);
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
        sweep_settleMs = ReadInt32Setting(doc, "sweep_settleMs", defaults.sweep_settleMs);
        sweep_samples = ReadInt32Setting(doc, "sweep_samples", defaults.sweep_samples);
    } catch (...) {
        file.Reject();
    }
    KeepWithinLimits(*this);
    if (telemetry_client_id.empty()) telemetry_client_id = GenerateClientId();
}

void AppConfig::SaveTo(const std::wstring& folder, SaveWait wait) const {
    const std::lock_guard<std::recursive_mutex> hold(ConfigMutex());
    try {
        // What is written: the record, with every number outside its range (NaN and
        // infinities, which JSON cannot hold, included) as its key's default.
        AppConfig record = *this;
        KeepWithinLimits(record);
        nlohmann::json doc = nlohmann::json::object();
        doc["autoMode_enabled"] = record.autoMode_enabled;
        doc["autoMode_idleResMs"] = record.autoMode_idleResMs;
        doc["autoMode_gameResMs"] = record.autoMode_gameResMs;
        doc["autoMode_windowFocusMode"] = record.autoMode_windowFocusMode;
        doc["ui_startMinimized"] = record.ui_startMinimized;
        doc["ui_minimizeToTray"] = record.ui_minimizeToTray;
        doc["ui_showInTaskbar"] = record.ui_showInTaskbar;
        doc["ui_windowX"] = record.ui_windowX;
        doc["ui_windowY"] = record.ui_windowY;
        doc["autoStart"] = record.autoStart;
        doc["lastResolutionMs"] = record.lastResolutionMs;
        doc["benchmarkRunning"] = record.benchmarkRunning;
        doc["telemetry_enabled"] = record.telemetry_enabled;
        doc["checkUpdatesOnStartup"] = record.checkUpdatesOnStartup;
        doc["telemetry_client_id"] = record.telemetry_client_id;
        doc["power_releaseOnBattery"] = record.power_releaseOnBattery;
        doc["sweep_fromMs"] = record.sweep_fromMs;
        doc["sweep_toMs"] = record.sweep_toMs;
        doc["sweep_stepMs"] = record.sweep_stepMs;
        doc["sweep_settleMs"] = record.sweep_settleMs;
        doc["sweep_samples"] = record.sweep_samples;
        file.Save(folder, JsonFileText(doc), wait);
    } catch (...) {
        // Saving is best effort: the record stays in memory and the next save tries again.
    }
}

} // namespace Core
