#pragma once
// The one table of config.json's keys: each key's name, its field in the record and, for
// a number, the range it must lie in (SettingLimits.h). Loading, saving and the limits all
// walk this table. Its order is the loading order: a value of the wrong type stops the
// load there and keeps the keys read before it, so a key added later goes at the end.
#include "core/config/AppConfig.h"
#include "core/config/SettingLimits.h"

namespace Core {

// The range of a key whose every value of its type is valid.
struct AnyValue {};

// Calls visit(key, member pointer, range) for every key, in the loading order.
template <typename Visit> void ForEachSettingKey(Visit&& visit) {
    visit("autoMode_enabled", &AppConfig::autoMode_enabled, AnyValue{});
    visit("autoMode_idleResMs", &AppConfig::autoMode_idleResMs, kResolutionMsRange);
    visit("autoMode_gameResMs", &AppConfig::autoMode_gameResMs, kResolutionMsRange);
    visit("autoMode_windowFocusMode", &AppConfig::autoMode_windowFocusMode, AnyValue{});
    visit("ui_startMinimized", &AppConfig::ui_startMinimized, AnyValue{});
    visit("ui_minimizeToTray", &AppConfig::ui_minimizeToTray, AnyValue{});
    visit("ui_showInTaskbar", &AppConfig::ui_showInTaskbar, AnyValue{});
    visit("ui_windowX", &AppConfig::ui_windowX, kWindowPositionRange);
    visit("ui_windowY", &AppConfig::ui_windowY, kWindowPositionRange);
    visit("autoStart", &AppConfig::autoStart, AnyValue{});
    visit("lastResolutionMs", &AppConfig::lastResolutionMs, kLastResolutionMsLimits);
    visit("benchmarkRunning", &AppConfig::benchmarkRunning, AnyValue{});
    visit("telemetry_enabled", &AppConfig::telemetry_enabled, AnyValue{});
    visit("checkUpdatesOnStartup", &AppConfig::checkUpdatesOnStartup, AnyValue{});
    visit("telemetry_client_id", &AppConfig::telemetry_client_id, AnyValue{});
    // Later additions: a bad value among them never keeps an original key from loading.
    visit("power_releaseOnBattery", &AppConfig::power_releaseOnBattery, AnyValue{});
    visit("sweep_fromMs", &AppConfig::sweep_fromMs, kSweepBoundMsRange);
    visit("sweep_toMs", &AppConfig::sweep_toMs, kSweepBoundMsRange);
    visit("sweep_stepMs", &AppConfig::sweep_stepMs, kSweepStepMsRange);
    visit("sweep_settleMs", &AppConfig::sweep_settleMs, kSweepSettleMsRange);
    visit("sweep_samples", &AppConfig::sweep_samples, kSleepSamplesRange);
}

} // namespace Core
