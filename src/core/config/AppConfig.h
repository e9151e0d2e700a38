#pragma once
// The settings record and its file, config.json in the program's folder (AppData.h).
//
// Threads: Load runs once on the main thread at start-up. Save comes from the main thread
// and from the game monitor's worker (the controller stores lastResolutionMs and saves).
// Every load and save holds one process-wide lock while it reads or assigns the fields
// and writes the file, so saves never interleave. A thread that changes fields while
// another may be saving takes LockForUpdate() around the change (it may call Save()
// while holding it).
#include <cstdint>
#include <mutex>
#include <string>

namespace Core {

struct AppConfig {
    // Field names are the config.json keys; the values here are the defaults.
    bool autoMode_enabled = false;
    double autoMode_idleResMs = 1.0; // ms
    double autoMode_gameResMs = 0.5; // ms
    bool autoMode_windowFocusMode = false;
    bool ui_startMinimized = false;
    bool ui_minimizeToTray = true;
    bool ui_showInTaskbar = true;
    std::int32_t ui_windowX = -1; // screen pixels; negative: the system places the window
    std::int32_t ui_windowY = -1;
    bool autoStart = false;
    double lastResolutionMs = 1.0; // ms; 0.0 after the default was restored
    bool benchmarkRunning = false;
    bool telemetry_enabled = true;
    bool checkUpdatesOnStartup = true;
    std::string telemetry_client_id; // UTF-8; never empty after Load()
    // Later additions, loaded after the keys above so that a bad value among them never
    // keeps an original key from loading.
    bool power_releaseOnBattery = false; // give the request back while on battery
    double sweep_fromMs = 0.5;           // best-resolution search: first request, ms
    double sweep_toMs = 0.6;             // last request, ms
    double sweep_stepMs = 0.01;          // ms
    std::int32_t sweep_settleMs = 250;   // pause after each request before measuring
    std::int32_t sweep_samples = 200;    // Sleep(1) calls per step (also the effect check's)

    // Fills the record from GetConfigPath(). Never throws and never writes the file.
    void Load();
    // Writes the record to GetConfigPath() atomically; failures are silent.
    void Save() const;

    // The same for the folder given (the program's folder in production).
    void LoadFrom(const std::wstring& folder);
    void SaveTo(const std::wstring& folder) const;

    static std::wstring GetConfigPath();
    static std::unique_lock<std::recursive_mutex> LockForUpdate();

private:
    // Set when the last load rejected an existing file: the next save keeps that file as
    // config.json.bad before replacing it, so the user's text is not lost.
    mutable bool keepRejectedFile = false;
};

} // namespace Core
