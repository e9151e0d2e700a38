#pragma once
// The settings record and its file, config.json in the program's folder (AppData.h).
//
// The keys, their order and their ranges are one table (SettingKeys.h).
//
// Threads: main thread only, so it holds no lock. Load runs once at start-up; every change
// is a controller action that writes a field and saves on the main thread (game events run
// there too, see GameEventQueue.h), and the last saves of a run come from the teardown,
// also on it. No worker reads or writes the record: each is handed what it needs.
#include "core/config/StoreFile.h"

#include <cstdint>
#include <string>
#include <string_view>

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
    std::int32_t ui_windowX = -1; // screen pixels, negative left of or above the primary;
                                  // -1 for both: the system places the window
    std::int32_t ui_windowY = -1;
    bool autoStart = false;
    double lastResolutionMs = 1.0; // ms; 0.0 after the default was restored
    bool benchmarkRunning = false;
    bool telemetry_enabled = true;
    bool checkUpdatesOnStartup = true;
    std::string telemetry_client_id; // a GUID "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" after Load()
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
    // Writes the record to GetConfigPath() atomically. A save that fails leaves the
    // change in memory; SaveFailure() tells why. Only the last save of a run may wait.
    void Save(SaveWait wait = SaveWait::No) const;

    // The same for the folder given (the program's folder in production).
    void LoadFrom(const std::wstring& folder);
    void SaveTo(const std::wstring& folder, SaveWait wait = SaveWait::No) const;

    // For the controller (main thread): why the last save wrote nothing (empty when it
    // wrote the file), and a problem to report once although saving went on.
    std::string SaveFailure() const;
    std::string TakeSaveNote() const;

    static std::wstring GetConfigPath();

    // Not a setting: how config.json is read, guarded and replaced (StoreFile.h); tests
    // put a fake reader into it.
    mutable StoreFile file{L"config.json"};
};

// True for a client id in the form Load() makes: 36 characters, hexadecimal digits (of
// either case) in groups of 8-4-4-4-12 joined by '-'. Anything else in the file (it goes
// out with every usage event) is replaced by a new id at load, as an empty one is.
bool IsClientIdText(std::string_view id);

} // namespace Core
