// Process entry: one copy per machine, hand-over to the running copy, the message loop.
#include "app/App.h"
#include "app/AppMessages.h"
#include "app/CommandWin32.h"
#include "app/DpiWin32.h"
#include "app/MainWindowWin32.h"
#include "core/command/CommandLine.h"
#include "core/effect/SleepProbe.h"

#include <windows.h>

#include <cmath>
#include <exception>
#include <string>

namespace {

HANDLE singleInstanceMutex = nullptr;

// Main thread only; a no-op once released.
void ReleaseSingleInstance() {
    if (singleInstanceMutex == nullptr) return;
    ReleaseMutex(singleInstanceMutex);
    CloseHandle(singleInstanceMutex);
    singleInstanceMutex = nullptr;
}

void ShowStartupError() {
    MessageBoxW(nullptr,
                L"Failed to initialize Quorvane.\n\nEnsure DirectX 11 is available and you are running Windows 10 or "
                L"later.",
                L"Quorvane \u2014 Initialization Error", MB_OK | MB_ICONERROR);
}

// Waits for the next message at most ms milliseconds (rounded down, so the wait never
// runs past a frame's due time; the grain is the system timer's).
void WaitForMessages(double ms) {
    if (ms >= 1.0) MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::floor(ms)), QS_ALLINPUT);
}

// The visible window draws only when its picture can have changed: after a message, while
// something moves, or when the slow tick finds a change; otherwise it waits for messages
// until the next tick is due.
void DrawOnDemand(App& app) {
    FrameStep step = app.frames.Next(NowMs());
    if (step.sample) {
        app.SampleBetweenFrames();
        app.frames.Sampled(NowMs());
        step = app.frames.Next(NowMs());
    }
    if (!step.draw) {
        WaitForMessages(std::ceil(step.waitMs));
        return;
    }
    app.RenderFrame();
    app.frames.Drawn(NowMs(), app.frameActivity);
    // Present paces the loop when it waits for vertical blank; where it did not, the
    // pacer says how long to wait. Input still wakes the loop at once.
    WaitForMessages(app.frameWaitMs);
}

void RunLoop(App& app) {
    MSG msg{};
    while (!app.quitRequested.load()) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (msg.message == WM_QUIT) {
                app.quitRequested.exchange(true);
                break;
            }
        }
        if (app.quitRequested.load()) break;
        if (!app.visible) {
            WaitMessage(); // hidden in the tray: sleep until a message arrives
        } else if (app.graphics.Lost()) {
            // No device to draw with: try again after the pause, answering messages meanwhile.
            WaitForMessages(std::ceil(app.graphics.Poll(NowMs())));
        } else if (!app.WindowCanBeSeen()) {
            // Minimised or covered: Present would return at once and the loop would spin.
            // Restoring brings messages; the end of an occlusion does not, hence the timeout.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        } else {
            DrawOnDemand(app);
        }
    }
}

// A copy already runs: bring its window forward and leave. Windows lets only the
// foreground process give the foreground away, and this copy (just started by the user)
// has it: pass that right to the running copy, or its SetForegroundWindow is refused and
// its window stays behind the others.
void HandOver() {
    HWND existing = FindWindowW(L"QuorvaneWnd", nullptr);
    if (existing == nullptr) return;
    DWORD processId = 0;
    GetWindowThreadProcessId(existing, &processId);
    if (processId != 0) AllowSetForegroundWindow(processId);
    PostMessageW(existing, WM_SHOWEXISTING, 0, 0);
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR lpCmdLine, int) {
    // The hidden helper mode of the effect check: measure Sleep(1) without any timer
    // request, answer on the inherited pipe and leave. It runs beside the normal copy, so
    // it comes before the single-instance mutex and touches no window or settings.
    if (const auto probeExit = Core::RunSleepProbeMode(lpCmdLine != nullptr ? lpCmdLine : L"")) return *probeExit;
    // A command of scripts and launchers (--apply, --status, ...): handed to the copy that
    // runs (started first when needed), and this process ends with its result. Without
    // one the start goes on exactly as always.
    if (const auto commandExit = RunCommandLine(lpCmdLine)) return *commandExit;

    singleInstanceMutex = CreateMutexW(nullptr, TRUE, L"Global\\Quorvane_SingleInstance_v1");
    if (singleInstanceMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(singleInstanceMutex);
        singleInstanceMutex = nullptr;
    }
    if (singleInstanceMutex == nullptr) {
        HandOver();
        return 0;
    }

    const bool startMinimized = lpCmdLine != nullptr && Core::HasMinimizedSwitch(lpCmdLine);
    Dpi::DeclareProcessAware();

    int exitCode = 0;
    {
        App app;
        // Released as soon as the window is done with, before the slower rest of the
        // teardown: a copy started meanwhile opens a window of its own instead of handing
        // over to one that no longer answers and leaving without a word.
        app.onWindowGone = ReleaseSingleInstance;
        app.windowGoesWithProcess = true; // this App's teardown is the process's last act
        bool ok = false;
        try {
            ok = app.Initialize(hInstance, startMinimized);
        } catch (const std::exception&) {
            // The timer binding failed (ntdll without the timer calls): report it the same
            // way as a failed window or device instead of ending without a word.
            ok = false;
        }
        if (!ok) {
            ShowStartupError();
            exitCode = 1;
        } else {
            app.acceptsCommands = true; // start-up is complete: commands of other copies may run
            RunLoop(app);
            // Teardown may still let sent messages in (the tray icon's removal waits on the
            // shell): a command then would act on services half gone, after the last save.
            app.acceptsCommands = false;
        }
    }
    ReleaseSingleInstance(); // when teardown never reached the window
    return exitCode;
}
