#include "core/games/FullScreenCheck.h"

#include <windows.h>

namespace Core {

ForegroundWindowInfo ProbeForegroundWindow() {
    ForegroundWindowInfo info;
    HWND window = GetForegroundWindow(); // null while focus is changing or nothing is in front
    if (!window) return info;
    info.present = true;
    info.isShellWindow = window == GetShellWindow();

    // Window class names are at most 256 characters long.
    wchar_t className[257] = {};
    const int length = GetClassNameW(window, className, 257);
    if (length > 0) info.className.assign(className, static_cast<size_t>(length));

    RECT rect{}; // stays zero if the window vanished meanwhile; the comparison then fails
    GetWindowRect(window, &rect);
    info.window = {rect.left, rect.top, rect.right, rect.bottom};

    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof(monitorInfo); // 40
    if (GetMonitorInfoW(monitor, &monitorInfo)) {
        info.monitorKnown = true;
        const RECT& m = monitorInfo.rcMonitor;
        info.monitor = {m.left, m.top, m.right, m.bottom};
    }
    return info;
}

} // namespace Core
