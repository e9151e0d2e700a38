#pragma once
// The host: the window and its Direct3D device, DPI, pacing and the frame schedule, the
// tray icon, the command receiver and the message loop. It owns one Controller (the
// services and actions) and one Ui::Shell (the interface) and wires them together: the
// controller's "redraw" marks the next frame due, its tooltip goes to the tray icon, and
// the window's messages become controller actions.
//
// Files: App.cpp (wiring, frame schedule, teardown), AppWindowWin32.cpp (window class and
// window procedure), AppLifecycleWin32.cpp (start-up, interface library, frames, loop),
// GraphicsWin32.cpp (the Direct3D objects), FontsWin32.cpp, AppPlatformPosix.cpp (the
// headless stand-in the native tests drive).
// Threads: main thread only. The game monitor's worker reaches the main thread through
// the controller's game-event queue and a posted WM_GAMEEVENT.
#include "app/DeviceRecovery.h"
#include "app/FramePacer.h"
#include "app/FrameSchedule.h"
#include "app/TrayIcon.h"
#include "app/TrayRetry.h"
#include "control/Controller.h"
#include "ui/Shell.h"

#include <cstdint>
#include <functional>
#include <memory>

struct HWND__;
struct HINSTANCE__;
struct TestAccess;

class App final {
public:
    App();
    // The workers and the last saves first, then the platform (interface library, device,
    // window), then the services with the timer last.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Start-up (Windows): settings, profiles, window and device, interface, services, tray.
    // False when the window or the device could not be made; throws when the timer
    // functions cannot be bound.
    bool Initialize(HINSTANCE__* instance, bool startMinimized);
    // The message loop, until the tray's Exit, a close without hide-to-tray, or the end of
    // the session. Commands of other copies are taken while it runs.
    void Run();

    // Runs once, right after teardown has destroyed the main window and before the slow
    // part (services, timer): the entry releases the single-instance mutex there, so that
    // a copy started meanwhile gets a window of its own instead of handing over to none.
    void OnWindowGone(std::function<void()> callback) { onWindowGone = std::move(callback); }
    // For the teardown that ends the process: the window is then not destroyed but left to
    // the system, which takes it with the process a moment later. Hiding a shown window
    // costs nothing on Windows, but under Wine without a window manager (Xvfb) every hide
    // waits 2 s for an acknowledgement that never comes.
    void LeaveWindowToProcess() { windowGoesWithProcess = true; }

    static std::intptr_t WndProc(HWND__* hwnd, unsigned int msg, std::uintptr_t wParam, std::intptr_t lParam);

private:
    friend struct ::TestAccess;

    // The part of the picture that changes without a message, as the last frame drew it.
    struct TimerShown {
        bool valid = false;
        std::uint32_t coarsest = 0, finest = 0, current = 0;
        bool held = false;
        bool operator==(const TimerShown&) const = default;
    };
    TimerShown ShownTimer() const;

    // Window and device (AppWindowWin32.cpp, GraphicsWin32.cpp).
    bool CreateMainWindow(HINSTANCE__* instance);
    // Gives the window its outer size for its DPI (the 96-DPI client area scaled, plus the
    // frame at that DPI) and moves it into the work area of its monitor when it sticks out;
    // with keepPosition, only when it no longer fits there (Placement::StartRect).
    void FitWindowToDpi(bool keepPosition);
    void DestroyMainWindow();
    std::intptr_t HandleMessage(HWND__* hwnd, unsigned int msg, std::uintptr_t wParam, std::intptr_t lParam);

    bool InitImGui();
    // Releases the dead Direct3D objects and the renderer's, and makes them again.
    bool RecreateGraphics();
    // Rescales the interface for the window's DPI (scale = DPI / 96): the length scale of
    // Ui::Px, the fonts rebuilt at their scaled pixel sizes (atlas and the renderer's font
    // texture), and the style from a fresh theme. Runs between frames: at start-up and on
    // WM_DPICHANGED, before the next frame is drawn.
    void ApplyDpi(float scale);
    // One frame: the controller's polls and timer sample, the shell's frame, presentation.
    void RenderFrame();
    // The shell's frame between the interface library's NewFrame and Render, and what the
    // schedule learns from it.
    void BuildFrame(float width, float height);
    // The loop's slow tick while no frames are drawn: collects what changes without a
    // message (the resolution in force, which another program can set; worker faults;
    // save retries) and marks the frame dirty when it differs from the last frame drawn.
    void SampleBetweenFrames();
    // The visible window's step of the loop: sample, draw or wait (AppLifecycleWin32.cpp).
    void DrawOnDemand();
    // One step of the frame schedule: sample when due, draw when due. Returns how long the
    // loop may wait for messages before the next step.
    double StepFrames();
    // Inside Windows' modal move and size loop (WM_ENTERSIZEMOVE .. WM_EXITSIZEMOVE) the
    // main loop does not run: its timer, WM_SIZE and WM_PAINT step the frames instead.
    void DrawInsideSizeMove();
    // The tray icon's add at start-up and its tries after a refusal (TrayRetry): a window
    // timer while it fails, at once on "TaskbarCreated" (AppLifecycleWin32.cpp).
    void AddTrayIcon();
    void RetryTrayIcon();
    // False while minimised or occluded: the loop then waits instead of drawing.
    bool WindowCanBeSeen();
    void SetVisible(bool show);
    // Ends the main loop at its next check (tray exit, close without hide-to-tray).
    void RequestQuit();
    void OnTrayCommand(unsigned int id);
    void ShutdownPlatform(); // interface backends, Direct3D objects, window

    // Declared first, destroyed last: its services outlive the window and the tray.
    Controller controller;
    Ui::Shell shell;
    std::unique_ptr<Core::TrayIcon> tray;

    HWND__* hwnd = nullptr;
    bool visible = true;
    bool quitRequested = false;
    // Set once start-up is complete; until then a command of another copy is asked again.
    bool acceptsCommands = false;
    bool imguiReady = false;     // the interface library's context exists
    // Which backends came up, so that teardown after a failed start shuts down only those.
    bool platformBackendUp = false;
    bool rendererBackendUp = false;
    bool windowOccluded = false; // the last Present reported the window as not visible
    bool framePresented = false; // a frame covers the client area: it is not erased any more
    bool inSizeMove = false;     // between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE
    TrayRetry trayRetry;         // when a refused tray icon is tried again
    DeviceRecovery graphics;     // a lost device is made again, with pauses when it fails
    FramePacer pacer;            // waits after frames that Present did not pace
    double frameWaitMs = 0.0;    // what the pacer asked for after the last frame
    FrameSchedule frames;        // when the next frame is due (the loop asks it)
    FrameActivity frameActivity; // what moved in the frame built last
    TimerShown drawnTimer;
    std::function<void()> onWindowGone;
    bool windowGoesWithProcess = false;
};
