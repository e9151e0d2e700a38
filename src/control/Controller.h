#pragma once
// The controller: the program's services, the actions that change the timer request and
// the settings, and the state those actions produce. It knows nothing of windows or of the
// interface library; it tells its host about a change through two callbacks ("a redraw
// is due", "the tooltip changed"), the way the tray icon reports to its owner.
//
// Owns:
//   - the services: the timer, the crash guard, the game monitor, the benchmark, both
//     stores (config.json, profiles.json), the usage-event and feedback senders, the
//     effect check, the sweep, the battery rule and the power source;
//   - the state its actions produce: the resolution sample, the toast, the detected game,
//     the update check's result and the elevated change's note.
// Settings and profiles change only through its actions, each of which writes the value
// and saves the file once; the rest of the program reads them through const views.
//
// Threads: everything here is the main thread's, except PushGameEvent, which the game
// monitor's worker calls. Workers never touch these fields: the controller polls their
// own locked accessors (faults, snapshots) and the game-event queue.
#include "control/GameEventQueue.h"
#include "control/SaveSpacing.h"
#include "control/SaveWatch.h"
#include "core/AppVersion.h"
#include "core/bench/SleepBenchmark.h"
#include "core/command/CommandMessage.h"
#include "core/command/CommandStatus.h"
#include "core/config/AppConfig.h"
#include "core/effect/EffectCheck.h"
#include "core/effect/ElevatedCommand.h"
#include "core/effect/ResolutionSweep.h"
#include "core/effect/TimerScope.h"
#include "core/games/GameMonitor.h"
#include "core/games/ProfileStore.h"
#include "core/os/TickCount.h"
#include "core/power/BatteryRule.h"
#include "core/power/PowerSource.h"
#include "core/timer/CrashGuard.h"
#include "core/timer/TimerResolution.h"
#include "net/FeedbackClient.h"
#include "net/Telemetry.h"
#include "net/UpdateChecker.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ControllerAccess;

// The timer as the last sample read it (100-ns units); valid is false when the query failed.
struct TimerSample {
    bool valid = false;
    std::uint32_t coarsest = 0, finest = 0, current = 0;
};

// The one toast slot: shown for three seconds from tick (Core::TickCountMs).
struct Toast {
    std::string title; // empty: no toast
    std::string message;
    std::uint64_t tick = 0;
    bool failure = false; // something the user asked for or expects did not happen
};

// What became of a timer request.
enum class ApplyOutcome {
    Applied,  // the system holds it
    HeldBack, // on battery with the battery rule on: kept for mains power, nothing requested
    Refused,  // the system refused it, or there is no timer to ask
};

// What the update check shows beside its button.
struct UpdateCheckState {
    bool checking = false;   // a check is running
    std::string statusText;  // UTF-8
    std::string downloadUrl; // an available update's web address; empty when none can be offered
};

// What a tray quick command asks for.
enum class QuickCommand { None, Set05, Set10, Restore };

// Whether start-up re-applies the saved resolution.
bool ShouldReapply(double lastResolutionMs);

class Controller final {
public:
    Controller();
    // Stops the workers and saves (when the stores were loaded), then the services go in
    // reverse order of declaration, the timer last.
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // ---- Host wiring (before Start) ----
    // A change that shows happened outside a frame: the host draws the next one at once.
    void OnRedraw(std::function<void()> callback) { onRedraw = std::move(callback); }
    // The tray tooltip's text changed.
    void OnTooltipChanged(std::function<void(const std::wstring&)> callback) { onTooltip = std::move(callback); }
    // Something the user must learn even while the window is hidden: every failure toast,
    // and an available update. The host shows it as a notification when the window is hidden.
    void OnNotice(std::function<void(const std::string& title, const std::string& message)> callback) {
        onNotice = std::move(callback);
    }
    // The window that owns the consent prompt of the elevated change (an HWND).
    void SetPromptOwner(void* window) { promptOwner = window; }
    // Called on the game monitor's worker after it queued an event (Win32: a posted message).
    void OnGameEventQueued(std::function<void()> wake) { gameEvents.wake = std::move(wake); }

    // ---- Seams (tests; empty means the program's own) ----
    void SetPowerSource(Core::PowerSourceFn source) { powerSource = std::move(source); }
    // The check run on the background task (default: the manifest on the vendor's site).
    void SetUpdateCheck(std::function<Core::UpdateCheckResult()> check) { checkForUpdates = std::move(check); }
    // The clock that spaces the settings' saves (SaveSpacing.h), in milliseconds.
    void SetSaveClock(std::function<std::uint64_t()> clock) { saveClock = std::move(clock); }
    // Runs the elevated change (default: Core::RunElevated, the consent prompt).
    void SetElevatedRunner(std::function<Core::ElevatedResult(const Core::ElevatedCommand&, std::uint32_t)> run) {
        runElevated = std::move(run);
    }
    // Sees every usage event the program hands to the sender.
    void SetEventObserver(std::function<void(const std::string&, const nlohmann::json&)> observer) {
        eventObserver = std::move(observer);
    }

    // ---- Start-up and teardown ----
    // Reads config.json and profiles.json. Until then the stores hold their defaults and
    // are never saved.
    void LoadStores();
    // The services of the program: the timer (bound to ntdll; throws when it cannot be),
    // the crash guard, the game monitor, the benchmark, the senders and the start-up
    // update check, the diagnostics, the silent re-apply and the battery rule.
    void Start();
    // Pieces of Start, also used on their own by tests. UseTimer takes the timer (fake
    // functions in tests); InitGameMonitor takes the monitor (fake detectors in tests),
    // gives it the profiles, the callbacks and the stored detection mode, and starts it
    // when Gaming Mode is on.
    void UseTimer(std::unique_ptr<Core::TimerResolution> timerResolution);
    void InitGameMonitor(std::unique_ptr<Core::GameMonitor> gameMonitor);
    void InitNetworkServices();
    void InitDiagnostics();
    // The silent start-up re-apply of the last applied resolution.
    void ReapplyLastResolution();
    // Stops the workers (their last game events still run) and saves both files, waiting
    // briefly for a file another program holds. Runs again harmlessly.
    void StopWorkersAndSave();
    // WM_QUERYENDSESSION: both files saved while there is still time.
    void SaveForSessionEnd();
    // Windows ends the session and may end the process without teardown: workers stopped,
    // files saved and the request given back now.
    void EndSession();

    // ---- Resolution actions, each reported (toast, saved setting, usage event, tooltip) ----
    // Refused: nothing changed (no toast, save or event; the caller says so where it must).
    ApplyOutcome ApplyResolution(double ms);
    // When the system refuses to give the request back, a failure toast says so and the
    // saved value and the tooltip stay with what is held.
    void RestoreDefault();
    // Tray quick commands: timer and tooltip only (None refreshes the tooltip).
    void RunQuickCommand(QuickCommand command);
    // A command of the command line that another copy handed over, and its answer.
    Core::CommandAnswer RunCommand(const Core::Command& command);
    Core::TimerStatus Status() const;

    // ---- Game events ----
    // Any thread: queued for the main thread (see OnGameEventQueued).
    void PushGameEvent(GameEvent event) { gameEvents.Push(std::move(event)); }
    // Main thread: runs the queued events in the order they were raised.
    void DrainGameEvents();
    void OnGameDetected(const Core::GameProfile& profile);
    void OnGameExited();

    // ---- Settings: each writes the value and saves config.json once ----
    const Core::AppConfig& Settings() const { return *config; }
    // Gaming Mode's switch: starts the monitor on a fresh copy of the profiles, or stops
    // it, clears the detected game and sets the idle resolution without a toast.
    void SetGameDetection(bool enabled);
    void SetFullScreenFallback(bool enabled);
    void SetIdleResolution(double ms);
    void SetGameResolution(double ms);
    void SetLaunchWithWindows(bool enabled);
    void SetStartMinimized(bool enabled);
    void SetMinimizeToTray(bool enabled);
    void SetTelemetryEnabled(bool enabled);
    void SetCheckUpdatesOnStartup(bool enabled);
    void SetReleaseOnBattery(bool enabled);
    // The best-resolution search's plan (each value already within its range).
    void SetSweepPlan(double fromMs, double toMs, double stepMs, std::int32_t samples);
    // Where the window was last left (screen pixels): kept in the record, saved with the
    // next save or at the end of the run.
    void RecordWindowPosition(std::int32_t x, std::int32_t y);
    // Whether the Run key names this program now (the registry is the truth).
    bool LaunchesWithWindows() const;

    // ---- Profiles: each writes profiles.json once and hands the monitor a copy ----
    const std::vector<Core::GameProfile>& Profiles() const { return profiles->profiles; }
    void AddProfile(const Core::GameProfile& profile);
    // False when there is no profile at index (nothing changed).
    bool UpdateProfile(int index, const Core::GameProfile& profile);
    // Removes it, and keeps it for UndoRemove for kUndoRemoveMs.
    void RemoveProfile(int index);
    static constexpr std::uint64_t kUndoRemoveMs = 6000;
    // Whether the last removal may still be undone at nowMs (Core::TickCountMs).
    bool CanUndoRemove(std::uint64_t nowMs) const;
    // Puts the last removed profile back at its place (or at the end, when the list is
    // shorter now); saved and handed to the monitor. Nothing when there is none.
    void UndoRemove();
    // The sweep's best step stored as a profile's resolution, with a toast.
    void StoreInProfile(int index, double ms);

    // ---- The resolution in force ----
    // Reads the timer's three values (once a frame, and on the idle window's slow tick).
    void SampleTimer();
    const TimerSample& Sample() const { return sample; }
    // Whether this program holds a request.
    bool RequestHeld() const;
    // A profile's resolution as it is requested: the file's value, clamped to what the
    // system supports (finest .. coarsest), or to the range of a request when the system
    // does not say.
    double ProfileRequestMs(double resMs) const;

    // ---- The toast ----
    void ShowToast(const char* title, const char* message);
    void ShowFailureToast(const char* title, const char* message);
    const Toast& CurrentToast() const { return toast; }
    // Frees the slot once the toast is older than three seconds.
    void ExpireToast(std::uint64_t nowMs);

    // ---- The detected game ----
    bool GameActive() const { return gameActive; }
    const std::wstring& ActiveGameName() const { return activeGameName; }

    // ---- Benchmark, effect check and sweep ----
    void SetBenchmarkRunning(bool run);
    bool BenchmarkRunning() const;
    Core::BenchmarkStats BenchmarkStats() const;
    std::vector<float> BenchmarkHistory() const;
    bool HasEffectCheck() const { return effectCheck != nullptr; }
    bool EffectCheckRunning() const;
    Core::EffectReport EffectReport() const;
    void StartEffectCheck();
    void CancelEffectCheck();
    bool HasSweep() const { return sweep != nullptr; }
    bool SweepRunning() const;
    Core::SweepSnapshot SweepSnapshot() const;
    // The plan of the stored settings; the request to come back to is the one applied last.
    void StartSweep();
    void CancelSweep();

    // ---- Whether a request reaches other programs ----
    const Core::TimerScopeVerdict& TimerScope() const { return timerScope; }
    const std::string& ElevatedNote() const { return elevatedNote; }
    bool ElevatedChangePending() const { return elevatedPending.valid(); }
    // Asks Windows (consent prompt) to set or remove GlobalTimerResolutionRequests.
    void ChangeGlobalTimerValue(bool enable);

    // ---- Update check ----
    // Starts the check in the background unless one runs (silent: no toast for "up to
    // date" or failures).
    void StartUpdateCheck(bool silent);
    const UpdateCheckState& UpdateCheck() const { return update; }

    // ---- Feedback and usage events ----
    bool CanSendFeedback() const { return feedback != nullptr; }
    // done runs on the sender's thread, possibly after this controller is gone.
    void SendFeedback(const std::string& message, std::uint32_t kind, const std::string& contact,
                      std::function<void(bool delivered)> done);
    // Dropped while no sender exists; the observer sees it all the same.
    void TrackEvent(const std::string& name, const nlohmann::json& params);

    // ---- Polls: once a frame, and on the idle window's slow tick ----
    // The update check's and the elevated change's results.
    void PollUpdateCheck();
    void PollElevatedChange();
    // A fault a worker caught becomes a toast; the workers themselves never end the program.
    void PollWorkerFaults();
    // The battery option: also on power notifications.
    void UpdatePowerState();
    // The battery option holds the request back now (on battery).
    bool BatteryHoldsBack() const { return batteryRule.HoldsBack(); }
    // A failed save of either store is tried again every second, without sleeping, and
    // reported once by a toast when the retry fails too.
    // A settings save deferred by the spacing below is written here once it is due.
    void CheckSaves(std::uint64_t nowMs);
    // Saves of the settings closer together than this are written as one.
    static constexpr std::uint64_t kSaveSpacingMs = 500;

    // What moves: a worker measures (benchmark, sweep, effect check), or a network or
    // elevated request is in flight.
    bool WorkerRunning() const;
    bool RequestPending() const { return update.checking || elevatedPending.valid(); }

private:
    friend struct ControllerAccess;

    void Redraw() const;
    void UpdateTrayTooltip();
    // Before the controller changes the request: a running sweep or effect check is
    // cancelled and has ended when this returns (see ApplyResolution).
    void TakeTimerFromDiagnostics();
    void RefreshTimerScope();
    // The list changed: write it and give the monitor its own copy.
    void PublishProfiles();
    void SaveConfig();

    // Services, destroyed in reverse order: the timer is last, so that the guard's last
    // callback and every late withdrawal still find it.
    std::unique_ptr<Core::TimerResolution> timer;
    std::unique_ptr<Core::GameMonitor> monitor;
    std::unique_ptr<Core::CrashGuard> guard;
    std::unique_ptr<Core::SleepBenchmark> benchmark;
    std::unique_ptr<Core::Telemetry> telemetry;
    std::unique_ptr<Core::FeedbackClient> feedback;
    std::unique_ptr<Core::AppConfig> config;
    std::unique_ptr<Core::ProfileStore> profiles;
    bool storesLoaded = false;
    bool stopped = false; // StopWorkersAndSave ran: the last saves are done
    // Diagnostics; they use the timer, so they are declared after it and go before it.
    std::unique_ptr<Core::EffectCheck> effectCheck;
    std::unique_ptr<Core::ResolutionSweep> sweep;
    Core::TimerScopeVerdict timerScope; // read at start-up and after a change of the value
    std::string elevatedNote;           // what the last elevated change did
    std::future<Core::ElevatedResult> elevatedPending;
    bool elevatedEnable = false;
    void* promptOwner = nullptr;
    std::function<Core::ElevatedResult(const Core::ElevatedCommand&, std::uint32_t)> runElevated = Core::RunElevated;
    Core::BatteryRule batteryRule;
    Core::PowerSourceFn powerSource = Core::ReadPowerState;

    GameEventQueue gameEvents;
    SaveWatch configSaves;
    SaveSpacing configSpacing{kSaveSpacingMs};
    std::function<std::uint64_t()> saveClock = Core::TickCountMs;
    SaveWatch profileSaves;

    TimerSample sample;
    Toast toast;
    // The last removed profile, its place and when it went, while Undo is offered.
    struct RemovedProfile {
        Core::GameProfile profile;
        std::size_t index = 0;
        std::uint64_t tick = 0;
    };
    std::optional<RemovedProfile> lastRemoved;
    bool gameActive = false;
    std::wstring activeGameName;

    UpdateCheckState update;
    bool updateSilent = false; // the running check was started silently
    std::future<Core::UpdateCheckResult> updateFuture;
    std::function<Core::UpdateCheckResult()> checkForUpdates;

    std::function<void()> onRedraw;
    std::function<void(const std::wstring&)> onTooltip;
    std::function<void(const std::string&, const std::string&)> onNotice;
    std::function<void(const std::string&, const nlohmann::json&)> eventObserver;
};
