// Main window, its DPI and its window procedure.
#include "app/App.h"
#include "app/AppMessages.h"
#include "app/CommandWin32.h"
#include "app/DpiWin32.h"
#include "app/GraphicsWin32.h"
#include "app/PlatformWin32.h"
#include "app/TitleBar.h"
#include "app/WindowNames.h"
#include "app/WindowPlacement.h"

#include "core/os/OsVersion.h"
#include "ui/Theme.h"

#include <windows.h>
#include <dwmapi.h>

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = 0;

// The shell broadcasts this when the taskbar is created: at logon after we started, and
// after Explorer restarts. The tray icon is added again then.
UINT TaskbarCreatedMessage() {
    static const UINT msg = RegisterWindowMessageW(L"TaskbarCreated");
    return msg;
}

Placement::Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<Placement::Monitor>*>(data)->push_back(
            {FromRect(info.rcMonitor), FromRect(info.rcWork), static_cast<int>(Dpi::ForMonitor(monitor))});
    return TRUE;
}

std::vector<Placement::Monitor> Monitors() {
    std::vector<Placement::Monitor> list;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&list));
    return list;
}

// The frame's extra width and height (outer minus client) at a DPI.
Placement::Size FrameAt(UINT dpi) {
    RECT r{0, 0, 100, 100};
    Dpi::AdjustRect(&r, kWindowStyle, kWindowExStyle, dpi);
    return {r.right - r.left - 100, r.bottom - r.top - 100};
}

// The work area of the monitor the window is on (nearest when it is on none).
Placement::Rect WorkAreaOf(HWND wnd) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &info)) return {};
    return FromRect(info.rcWork);
}

Placement::Rect WorkAreaOf(const RECT& r) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return {};
    return FromRect(info.rcWork);
}

void MoveWindowTo(HWND wnd, const Placement::Rect& r) {
    SetWindowPos(wnd, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The display's refresh rate for the pacer (0 when Windows does not say).
double RefreshRateOf(HWND wnd) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &info)) return 0.0;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0.0;
    return static_cast<double>(mode.dmDisplayFrequency);
}

// An elevated window does not receive messages from programs of lower integrity (User
// Interface Privilege Isolation): Explorer's taskbar broadcast and a second copy started
// normally would be dropped, and so would its command (WM_COPYDATA, CommandWin32.h).
void LetMessagesThrough(HWND wnd) {
    if (!ProcessRunsElevated()) return;
    for (UINT msg : {TaskbarCreatedMessage(), static_cast<UINT>(WM_SHOWEXISTING), static_cast<UINT>(WM_COPYDATA)})
        ChangeWindowMessageFilterEx(wnd, msg, MSGFLT_ALLOW, nullptr);
}

// Messages that only ask or tick and never change what the window shows. Hit tests and
// cursor requests come with every pointer movement (which also sends WM_MOUSEMOVE) and
// from mouse tracking: Wine polls the pointer ten times a second while it tracks it for
// WM_MOUSELEAVE, with a hit test each time. WM_SYSTIMER (0x0118, undocumented) is the
// system's own timer for the caret and that tracking; our own timers only pace frames
// and retries.
bool CanChangePicture(UINT msg, WPARAM wParam) {
    constexpr UINT kSysTimer = 0x0118;
    if (msg == WM_TIMER) return wParam != kSizeMoveTimer && wParam != kTrayRetryTimer;
    switch (msg) {
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case kSysTimer:
    case WM_NULL:
    case WM_GETICON:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETOBJECT:
    case WM_GETMINMAXINFO:
        return false;
    default:
        return true;
    }
}

} // namespace

bool App::CreateMainWindow(HINSTANCE__* instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(&App::WndProc);
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
    if (wc.hIcon == nullptr) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(15, 17, 23));
    wc.lpszClassName = kMainWindowClass;
    if (RegisterClassExW(&wc) == 0) return false;

    // A saved position is used only where its title bar can be grabbed on some monitor;
    // otherwise (a monitor since unplugged, a hand-edited file) the system places it.
    const Placement::Size size96{Placement::kOuterWidth96, Placement::kOuterHeight96};
    const Core::AppConfig& config = controller.Settings();
    const bool useSaved = Placement::UseSavedPosition(config.ui_windowX, config.ui_windowY, size96, Monitors());
    const int x = useSaved ? config.ui_windowX : CW_USEDEFAULT;
    const int y = useSaved ? config.ui_windowY : CW_USEDEFAULT;
    hwnd = CreateWindowExW(kWindowExStyle, kMainWindowClass, L"Quorvane", kWindowStyle, x, y, size96.width,
                           size96.height, nullptr, nullptr, instance, this);
    if (hwnd == nullptr) return false;
    controller.SetPromptOwner(hwnd);
    TaskbarCreatedMessage();
    LetMessagesThrough(hwnd);
    FitWindowToDpi(useSaved);
    pacer.SetRefreshRate(RefreshRateOf(hwnd));

    // A build that refuses the attribute leaves a light title bar, nothing worse.
    const BOOL dark = TRUE;
    for (unsigned long attribute : TitleBar::DarkModeAttributes(Core::OsBuildNumber()))
        if (SUCCEEDED(DwmSetWindowAttribute(hwnd, attribute, &dark, sizeof dark))) break;
    return Graphics::Create(hwnd);
}

void App::FitWindowToDpi(bool keepPosition) {
    const UINT dpi = Dpi::ForWindow(hwnd);
    const Placement::Size outer =
        Placement::OuterSize(FrameAt(96), FrameAt(dpi), static_cast<float>(dpi) / 96.0f);
    RECT now{};
    GetWindowRect(hwnd, &now);
    const Placement::Rect wanted{now.left, now.top, now.left + outer.width, now.top + outer.height};
    const Placement::Rect placed = Placement::StartRect(wanted, WorkAreaOf(hwnd), keepPosition);
    if (!(placed == FromRect(now))) MoveWindowTo(hwnd, placed);
}

void App::DestroyMainWindow() {
    Graphics::Release();
    if (hwnd) {
        DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    UnregisterClassW(kMainWindowClass, GetModuleHandleW(nullptr));
}

void App::ApplyDpi(float scale) {
    Ui::SetDpiScale(scale);
    LoadFonts(Ui::DpiScale());
    Ui::ApplyTheme(Ui::DpiScale());
    // The renderer made its font texture from the old atlas: drop it, and the next frame
    // makes one from the new.
    if (rendererBackendUp) ImGui_ImplDX11_InvalidateDeviceObjects();
}

std::intptr_t App::WndProc(HWND__* hwnd, unsigned int msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* app = reinterpret_cast<App*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (app != nullptr) return app->HandleMessage(hwnd, msg, wParam, lParam);
    // Before creation or after the program's teardown: the system's defaults, except a
    // close, which would destroy the window the process keeps until it ends.
    if (msg == WM_CLOSE) return 0;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::intptr_t App::HandleMessage(HWND__* wnd, unsigned int msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // Whatever reaches the window (input, activation, size, a game event, a tray command)
    // can change the picture: the next frame is drawn at once.
    if (CanChangePicture(msg, wParam)) frames.Input();
    if (imguiReady && ImGui_ImplWin32_WndProcHandler(wnd, msg, wParam, lParam)) return 1;

    if (msg == TaskbarCreatedMessage() && msg != 0) {
        if (tray) RetryTrayIcon();
        return 0;
    }
    switch (msg) {
    case WM_CLOSE:
        if (controller.Settings().ui_minimizeToTray) {
            visible = false;
            ShowWindow(wnd, SW_HIDE);
        } else {
            RequestQuit();
        }
        return 0;
    case WM_DESTROY:
        RequestQuit();
        return 0;
    case WM_QUERYENDSESSION:
        controller.SaveForSessionEnd();
        return TRUE;
    case WM_ENDSESSION:
        // Windows may end the process as soon as this returns, with no teardown: the
        // workers stop, both files are saved, the icon goes and the request is given back
        // now; quick, since Windows waits for it.
        if (wParam != FALSE) {
            controller.StopWorkersAndSave();
            if (tray) tray->Remove();
            controller.EndSession();
            RequestQuit();
        }
        return 0;
    case WM_MOVE: {
        RECT r{};
        GetWindowRect(wnd, &r);
        // Saved at the end of the run (or of the session), not here. A minimised window
        // sits at -32000: the position kept is the last restored one.
        if (Placement::ShouldRecordPosition(IsIconic(wnd) != FALSE, r.left, r.top))
            controller.RecordWindowPosition(r.left, r.top);
        return 0;
    }
    case WM_DPICHANGED: {
        // The fonts and the style are rebuilt before the window takes its new size, so the
        // next frame is drawn at the new scale throughout.
        if (imguiReady) ApplyDpi(static_cast<float>(HIWORD(wParam)) / 96.0f);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        if (suggested != nullptr && suggested->right > suggested->left && suggested->bottom > suggested->top)
            MoveWindowTo(wnd, Placement::RectForDpiChange(FromRect(*suggested), WorkAreaOf(*suggested), inSizeMove));
        else
            FitWindowToDpi(inSizeMove); // no usable suggestion: our own size at the new DPI
        pacer.SetRefreshRate(RefreshRateOf(wnd));
        return 0;
    }
    case WM_DISPLAYCHANGE:
        pacer.SetRefreshRate(RefreshRateOf(wnd));
        return DefWindowProcW(wnd, msg, wParam, lParam);
    case WM_SIZE:
        if (!Graphics::Exists() || wParam == SIZE_MINIMIZED) return 0;
        if (graphics.Report(Graphics::Resize(LOWORD(lParam), HIWORD(lParam)), NowMs()) != PresentOutcome::DeviceLost)
            Graphics::RecreateRenderTarget();
        // The resize dropped the picture. Outside a drag the loop draws the next frame at
        // once; inside one it does not run, so the frame is drawn here.
        if (inSizeMove) DrawInsideSizeMove();
        return 0;
    case WM_ENTERSIZEMOVE: {
        // Windows runs its own message loop until the mouse is released: frames come from
        // a timer that runs only as long as that loop, at the display's rate.
        inSizeMove = true;
        const long periodMs = std::max<long>(USER_TIMER_MINIMUM, std::lround(pacer.PeriodMs()));
        SetTimer(wnd, kSizeMoveTimer, static_cast<UINT>(periodMs), nullptr);
        return 0;
    }
    case WM_EXITSIZEMOVE:
        inSizeMove = false;
        KillTimer(wnd, kSizeMoveTimer);
        return 0;
    case WM_TIMER:
        if (wParam == kSizeMoveTimer) DrawInsideSizeMove();
        else if (wParam == kTrayRetryTimer && tray) RetryTrayIcon();
        else return DefWindowProcW(wnd, msg, wParam, lParam);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(wnd, &paint);
        EndPaint(wnd, &paint);
        // The loop draws after any message; inside Windows' move loop the frame is drawn here.
        if (inSizeMove) DrawInsideSizeMove();
        return 0;
    }
    case WM_ERASEBKGND:
        // Every frame covers the whole client area: erasing it with the class brush first
        // would show the bare background until the next frame is presented. Until the
        // first frame the brush keeps the window from showing whatever lay beneath.
        if (framePresented) return 1;
        return DefWindowProcW(wnd, msg, wParam, lParam);
    case WM_GETMINMAXINFO: {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
        const UINT dpi = Dpi::ForWindow(wnd);
        const Placement::Size min = Placement::MinTrackSize(FrameAt(96), FrameAt(dpi), static_cast<float>(dpi) / 96.0f,
                                                            WorkAreaOf(wnd));
        mmi->ptMinTrackSize = {min.width, min.height};
        return 0;
    }
    case WM_TRAYICON:
        if (!tray) return 0;
        switch (tray->ActionFor(LOWORD(lParam))) {
        case Core::TrayAction::ToggleWindow: SetVisible(!visible); break;
        case Core::TrayAction::ShowWindow: SetVisible(true); break;
        case Core::TrayAction::ShowMenu: {
            const Core::TimerStatus status = controller.Status(); // asked now: the window may be hidden
            tray->ShowMenu(wnd, visible, Core::TrayCheckedCommand(status.requestHeld, status.requestUnits),
                           tray->MenuAnchor(wParam));
            break;
        }
        case Core::TrayAction::None: break;
        }
        return 0;
    case WM_SHOWEXISTING: // a copy started by the user; one that is leaving says so, and it waits
        if (quitRequested) return 0;
        if (wParam != kAskOnly) SetVisible(true); // a hidden start only asks whether we stay
        return kShownAnswer;
    case WM_COPYDATA: // a command given to another copy's command line
        return AnswerCommandMessage(controller, wnd, acceptsCommands, wParam, lParam);
    case WM_GAMEEVENT:
        controller.DrainGameEvents();
        return 0;
    case WM_POWERBROADCAST:
        // Also while hidden in the tray, when no frame polls the power source.
        if (wParam == PBT_APMPOWERSTATUSCHANGE) controller.UpdatePowerState();
        return TRUE;
    default:
        return DefWindowProcW(wnd, msg, wParam, lParam);
    }
}

void App::SetVisible(bool show) {
    visible = show;
    if (!show) {
        ShowWindow(hwnd, SW_HIDE);
        return;
    }
    // Hidden and minimised at once (minimised, then hidden to the tray) also comes back
    // restored.
    ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd);
    BringWindowToTop(hwnd);
}

void App::RequestQuit() {
    quitRequested = true;
    PostQuitMessage(0);
}
