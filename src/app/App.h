#pragma once
// The one application object: owns every service, the window and its Direct3D objects,
// and all interface state. Its methods are spread over files by concern:
//   App.cpp               construction, resolution actions, game handlers, toasts
//   AppServices.cpp       service start-up and teardown shared by every platform
//   AppWindowWin32.cpp    window class, window, Direct3D device, window procedure
//   AppLifecycleWin32.cpp Initialize, platform teardown, frame presentation
//   ui/Frame.cpp          top bar, sidebar, content area; ui/pages/*.cpp one page each
// Threads: every field is the main thread's. The game monitor's callbacks only push
// into gameEvents; the main thread runs their effects (DrainGameEvents).
#include "app/DeviceRecovery.h"
#include "app/FramePacer.h"
#include "app/FrameSchedule.h"
#include "app/GameEventQueue.h"
#include "app/SaveWatch.h"
#include "app/TrayIcon.h"
#include "core/bench/SleepBenchmark.h"
#include "core/command/CommandMessage.h"
#include "core/command/CommandStatus.h"
#include "core/config/AppConfig.h"
#include "core/effect/EffectCheck.h"
#include "core/effect/ElevatedCommand.h"
#include "core/effect/ResolutionSweep.h"
#include "core/effect/TimerScope.h"
#include "core/power/BatteryRule.h"
#include "core/power/PowerSource.h"
#include "core/games/GameMonitor.h"
#include "core/games/ProfileStore.h"
#include "core/timer/CrashGuard.h"
#include "core/timer/TimerResolution.h"
#include "ui/pages/ProfilesState.h"
#include "ui/pages/DashboardState.h"
#include "net/FeedbackClient.h"
#include "net/Telemetry.h"
#include "ui/pages/SettingsState.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

struct HWND__;
struct HINSTANCE__;
struct ID3D11Device;
struct ID3D11DeviceContext;
struct IDXGISwapChain;
struct ID3D11RenderTargetView;

inline constexpr const char* kAppVersion = "1.1.0";

enum class Page : int { Dashboard = 0, GamingMode = 1, Profiles = 2, Benchmark = 3, Settings = 4 };

class App {
public:
    HWND__* hwnd = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* deviceContext = nullptr;
    IDXGISwapChain* swapChain = nullptr;
    ID3D11RenderTargetView* renderTargetView = nullptr;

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
    std::unique_ptr<Core::TrayIcon> tray;
    // Diagnostics; they use the timer, so they are declared after it and go before it.
    std::unique_ptr<Core::EffectCheck> effectCheck;
    std::unique_ptr<Core::ResolutionSweep> sweep;
    Core::TimerScopeVerdict timerScope; // read at start-up and after a change of the value
    std::string elevatedNote;           // what the last elevated change did
    Core::BatteryRule batteryRule;
    Core::PowerSourceFn powerSource = Core::ReadPowerState;
    int benchmarkTab = 0; // 0 live monitor, 1 effect check, 2 best resolution
    int sweepProfile = 0; // the profile the best step is stored in

    bool visible = true;
    std::atomic<bool> quitRequested{false};
    int currentPage = 0;

    std::uint32_t resCoarsest = 0;
    std::uint32_t resFinest = 0;
    std::uint32_t resCurrent = 0;
    bool resValid = false;
    float resDisplayMs = -1.0f;
    float resTargetMs = 1.0f; // what the display value eases towards this frame

    bool gameActive = false;
    std::wstring activeGameName;

    std::uint64_t toastTick = 0;
    std::string toastTitle;
    std::string toastMessage;

    Ui::ProfilesState profilesPage; // the Profiles page's filter and editor
    Ui::SettingsState settingsPage; // update check, feedback dialog

    Ui::PrecisionHistory precisionHistory; // the Dashboard's history graph
    GameEventQueue gameEvents;
    bool imguiReady = false;   // the interface library's context exists
    bool windowOccluded = false; // the last Present reported the window as not visible
    DeviceRecovery graphics;     // a lost device is made again, with pauses when it fails
    FramePacer pacer;            // waits after frames that Present did not pace
    double frameWaitMs = 0.0;    // what the pacer asked for after the last frame
    FrameSchedule frames;        // when the next frame is due (the loop asks it)
    FrameActivity frameActivity; // what moved in the frame built last (BuildFrame)
    // The part of the picture that changes without a message, as the last frame drew it.
    struct TimerShown {
        bool valid = false;
        std::uint32_t coarsest = 0, finest = 0, current = 0;
        bool held = false;
        bool operator==(const TimerShown&) const = default;
    };
    TimerShown drawnTimer;
    TimerShown ShownTimer() const;

    App() = default;
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Start-up (Windows): settings, profiles, window and device, interface, services.
    bool Initialize(HINSTANCE__* hInstance, bool startMinimized);
    void InitServices();
    // Takes the game monitor (the system's detector in the product, fakes in tests), gives
    // it the profiles, the callbacks and the stored detection mode, and starts it when
    // Gaming Mode is on.
    void InitGameMonitor(std::unique_ptr<Core::GameMonitor> gameMonitor);
    bool InitImGui();
    // Rescales the interface for the window's DPI (scale = DPI / 96): the length scale of
    // Ui::Px, the fonts rebuilt at their scaled pixel sizes (atlas and the renderer's font
    // texture), and the style from a fresh theme. Runs between frames: at start-up and on
    // WM_DPICHANGED, before the next frame is drawn.
    void ApplyDpi(float scale);

    // Resolution actions and their reports (toast, saved setting, usage event, tooltip).
    // False when the request was refused or cannot be made: nothing changed then.
    bool ApplyResolution(double ms);
    void RestoreDefault();
    void UpdateTrayTooltip();
    // Before the controller changes the request (any action, game event, tray command or
    // power change): a running sweep is cancelled (it gives back the request it found at
    // its start, which a change made meanwhile would otherwise be undone by) and a running
    // effect check too (it would measure two settings as one). Each ends before this
    // returns, so what is then set is what stays in force and what is shown.
    void TakeTimerFromDiagnostics();
    // The silent start-up re-apply of the last applied resolution.
    void ReapplyLastResolution();
    // Tray quick commands: timer and tooltip only.
    void OnTrayCommand(unsigned int id);
    // A command of the command line that another copy handed over (CommandWin32.h), run on
    // the main thread: the same actions as the Dashboard, and the answer for that copy.
    Core::CommandAnswer RunCommand(const Core::Command& command);
    Core::TimerStatus Status() const;
    // Set by the entry once start-up is complete; until then a command is asked again.
    bool acceptsCommands = false;

    // Game monitor events, run on the main thread in the order they were raised.
    void OnGameDetected(const Core::GameProfile& profile);
    void OnGameExited();
    void DrainGameEvents();

    void InitNetworkServices();
    // Windows is ending the session: it may end the process as soon as WM_ENDSESSION
    // returns, with no teardown. Stops the workers, saves both files and gives the timer
    // back at once; quick, since Windows waits for it.
    void EndSession();
    // WM_QUERYENDSESSION: save both files (the window position with them) while there is
    // still time; the session may end without another message.
    void SaveForSessionEnd();
    // Ends the main loop at its next check (tray exit, close without hide-to-tray).
    void RequestQuit();

    void ShowToast(const char* title, const char* message);
    // Once per frame (AppStores.cpp): a failed save of either store is tried again every
    // second, without sleeping, and reported once by a toast when the retry fails too.
    void CheckSaves(std::uint64_t nowMs);
    SaveWatch configSaves;
    SaveWatch profileSaves;
    void DrawToasts(float width, float height);

    // Usage events: dropped while no sender exists.
    void TrackEvent(const std::string& name, const nlohmann::json& params);
    // Sees every usage event the program hands to the sender (tests observe with it).
    std::function<void(const std::string&, const nlohmann::json&)> eventObserver;
    // Starts the update check in the background unless one runs (silent: no toast for
    // "up to date" or failures); PollUpdateCheck collects its result once per frame.
    void StartUpdateCheck(bool silent);
    void PollUpdateCheck();

    // Something shown changed outside a frame: the loop draws the next one at once.
    void MarkDirty() { frames.MarkDirty(); }
    // The loop's slow tick while no frames are drawn: collects what changes without a
    // message (the resolution in force, which another program can set; worker faults;
    // save retries) and marks the frame dirty when it differs from the last frame drawn.
    void SampleBetweenFrames();
    // What moves in the picture now (read at the end of BuildFrame).
    FrameActivity CurrentActivity() const;

    // One frame: samples the timer, builds the whole interface (no presentation).
    void SampleTimer();
    void BuildFrame(float width, float height);
    void RenderFrame();
    void DrawTopBar(float width);
    void DrawSidebar();
    void DrawPage();
    void DrawDashboard();
    void DrawGamingMode();
    void DrawProfiles();
    void DrawBenchmark();
    void DrawSettings();
    void DrawFeedbackDialog();
    void DrawBenchmarkLive();
    void DrawEffectCheck();
    void DrawResolutionSweep();

    // Diagnostics and power: created by InitServices (tests create them themselves).
    void InitDiagnostics();
    void RefreshTimerScope();
    // Asks Windows (consent prompt) to set or remove GlobalTimerResolutionRequests.
    void ChangeGlobalTimerValue(bool enable);
    // The battery option: called on power notifications, once per frame and on the idle
    // window's slow tick.
    void UpdatePowerState();
    void PollElevatedChange();
    // Once per frame: a fault a worker caught (game monitor, benchmark, usage-event
    // senders) becomes a toast; the workers themselves never end the program.
    void PollWorkerFaults();
    // Runs once, right after teardown has destroyed the main window and before the slow
    // part (services, timer): the entry releases the single-instance mutex there, so that
    // a copy started meanwhile gets a window of its own instead of handing over to none.
    std::function<void()> onWindowGone;
    // Set by the entry for the teardown that ends the process: the window is then not
    // destroyed but left to the system, which takes it with the process a moment later.
    // Hiding a shown window costs nothing on Windows, but under Wine without a window
    // manager (Xvfb) every hide waits 2 s for an acknowledgement that never comes.
    bool windowGoesWithProcess = false;
    std::future<Core::ElevatedResult> elevatedPending;
    bool elevatedEnable = false;

    // False while minimised or occluded: the loop then waits instead of drawing.
    bool WindowCanBeSeen();
    void SetVisible(bool show);
    static std::intptr_t WndProc(HWND__* hwnd, unsigned int msg, std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t HandleMessage(HWND__* hwnd, unsigned int msg, std::uintptr_t wParam, std::intptr_t lParam);

private:
    void ShutdownPlatform(); // interface backends, Direct3D objects, window
    void StopWorkersAndSave();
};

// Toast opacity at an age in milliseconds (fade in 240 ms, fade out over the last 540 ms).
float ToastOpacity(std::uint64_t ageMs);
// The eased display value after one frame of deltaSeconds towards target.
float EaseDisplay(float current, float target, float deltaSeconds);
// Whether start-up re-applies the saved resolution.
bool ShouldReapply(double lastResolutionMs);
