// config.json as any bytes: the load never crashes, every number it keeps lies within its
// range, and what Save writes loads back to the same record.
#include "FuzzSupport.h"

#include "core/config/AppConfig.h"
#include "core/config/SettingLimits.h"

#include <cstdint>

namespace {

bool SameRecord(const Core::AppConfig& a, const Core::AppConfig& b) {
    return a.autoMode_enabled == b.autoMode_enabled && a.autoMode_idleResMs == b.autoMode_idleResMs &&
           a.autoMode_gameResMs == b.autoMode_gameResMs &&
           a.autoMode_windowFocusMode == b.autoMode_windowFocusMode &&
           a.ui_startMinimized == b.ui_startMinimized && a.ui_minimizeToTray == b.ui_minimizeToTray &&
           a.ui_showInTaskbar == b.ui_showInTaskbar && a.ui_windowX == b.ui_windowX &&
           a.ui_windowY == b.ui_windowY && a.autoStart == b.autoStart &&
           a.lastResolutionMs == b.lastResolutionMs && a.benchmarkRunning == b.benchmarkRunning &&
           a.telemetry_enabled == b.telemetry_enabled && a.checkUpdatesOnStartup == b.checkUpdatesOnStartup &&
           a.telemetry_client_id == b.telemetry_client_id &&
           a.power_releaseOnBattery == b.power_releaseOnBattery && a.sweep_fromMs == b.sweep_fromMs &&
           a.sweep_toMs == b.sweep_toMs && a.sweep_stepMs == b.sweep_stepMs &&
           a.sweep_settleMs == b.sweep_settleMs && a.sweep_samples == b.sweep_samples;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = Fuzz::ScratchFolder();
    Fuzz::WriteScratchFile(folder / "config.json", data, size);

    Core::AppConfig loaded;
    loaded.LoadFrom(folder.wstring());
    Fuzz::Require(Core::IsClientIdText(loaded.telemetry_client_id), "a client id in GUID form after every load");
    Fuzz::Require(Core::kResolutionMsRange.Contains(loaded.autoMode_idleResMs), "idle resolution in range");
    Fuzz::Require(Core::kResolutionMsRange.Contains(loaded.autoMode_gameResMs), "game resolution in range");
    Fuzz::Require(Core::kResolutionMsRange.Contains(loaded.lastResolutionMs), "last resolution in range");
    Fuzz::Require(Core::kWindowPositionRange.Contains(loaded.ui_windowX), "window x in range");
    Fuzz::Require(Core::kWindowPositionRange.Contains(loaded.ui_windowY), "window y in range");
    Fuzz::Require(Core::kSweepBoundMsRange.Contains(loaded.sweep_fromMs), "sweep start in range");
    Fuzz::Require(Core::kSweepBoundMsRange.Contains(loaded.sweep_toMs), "sweep end in range");
    Fuzz::Require(Core::kSweepStepMsRange.Contains(loaded.sweep_stepMs), "sweep step in range");
    Fuzz::Require(Core::kSweepSettleMsRange.Contains(loaded.sweep_settleMs), "settle pause in range");
    Fuzz::Require(Core::kSleepSamplesRange.Contains(loaded.sweep_samples), "sample count in range");

    // A client id that is not UTF-8 cannot be written; the file then stays as it was and
    // loads to the same record again, so the comparison holds either way.
    loaded.SaveTo(folder.wstring());
    Core::AppConfig reread;
    reread.LoadFrom(folder.wstring());
    Fuzz::Require(SameRecord(loaded, reread), "a saved record loads back unchanged");
    return 0;
}
