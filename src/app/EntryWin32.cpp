// Process entry: one copy per session, hand-over to the running copy, the message loop.
#include "app/App.h"
#include "app/AppMessages.h"
#include "app/CommandWin32.h"
#include "app/DpiWin32.h"
#include "app/OwnFileHold.h"
#include "app/SingleInstance.h"
#include "app/WindowNames.h"
#include "core/command/CommandLine.h"
#include "core/effect/SleepProbe.h"

#include <windows.h>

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

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR lpCmdLine, int) {
    // First of all: every DLL loaded from here on comes from System32, never from the
    // program's folder (Downloads, say), where a file of a system DLL's name could be
    // planted. The DLLs that are not known to Windows are delay-loaded for this reason.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The hidden helper mode of the effect check: measure Sleep(1) without any timer
    // request, answer on the inherited pipe and leave. It runs beside the normal copy, so
    // it comes before the single-instance mutex and touches no window or settings.
    if (const auto probeExit = Core::RunSleepProbeMode(lpCmdLine != nullptr ? lpCmdLine : L"")) return *probeExit;
    // A command of scripts and launchers (--apply, --status, ...): handed to the copy that
    // runs (started first when needed), and this process ends with its result. Without
    // one the start goes on exactly as always.
    if (const auto commandExit = RunCommandLine(lpCmdLine)) return *commandExit;

    // A hidden start that finds a copy running leaves it as it is: when the Run key and a
    // logon task (or two launcher commands) start at the same moment, the one that loses
    // must not bring the winner's window out.
    const bool startMinimized = lpCmdLine != nullptr && Core::HasMinimizedSwitch(lpCmdLine);
    // A copy that is leaving ends within a few seconds; one that hangs is not waited for
    // longer than this.
    constexpr DWORD kWaitForLeavingCopyMs = 10000;
    if (SingleInstance::Claim({kSingleInstanceMutex, kMainWindowClass, WM_SHOWEXISTING}, kWaitForLeavingCopyMs,
                              !startMinimized, singleInstanceMutex) != SingleInstance::Outcome::Primary)
        return 0;

    // Elevated: this file may not be renamed or replaced while the copy runs (the effect
    // check starts it again). The process's end closes the handle.
    if (OwnFileHold::RunsElevated()) OwnFileHold::HoldOwnFile();

    Dpi::DeclareProcessAware();

    int exitCode = 0;
    {
        App app;
        // Released as soon as the window is done with, before the slower rest of the
        // teardown: a copy started meanwhile opens a window of its own instead of handing
        // over to one that no longer answers and leaving without a word.
        app.OnWindowGone(ReleaseSingleInstance);
        app.LeaveWindowToProcess(); // this teardown is the process's last act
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
            app.Run();
        }
    }
    ReleaseSingleInstance(); // when teardown never reached the window
    return exitCode;
}
