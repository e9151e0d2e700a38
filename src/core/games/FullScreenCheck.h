#pragma once
// The full-screen test: does the foreground window cover its whole monitor? Called on
// the game monitor's worker thread only; keeps no state between calls.
#include "core/games/GameProfile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Core {

// Screen coordinates in pixels, right and bottom exclusive, as Windows reports them.
struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// What the probe saw of the foreground window, as plain values.
struct ForegroundWindowInfo {
    bool present = false;       // there is a foreground window
    bool isShellWindow = false; // it is the shell's desktop window
    std::wstring className;     // its window class
    ScreenRect window;          // its rectangle
    bool monitorKnown = false;  // its monitor's information could be read
    ScreenRect monitor;         // that monitor's full rectangle (not the work area)
};

// Windows: GetForegroundWindow, GetShellWindow, GetClassNameW, GetWindowRect,
// MonitorFromWindow (nearest) and GetMonitorInfoW. Natively there is no window system:
// it reports no foreground window, so the native test never finds a full-screen window.
ForegroundWindowInfo ProbeForegroundWindow();

// True when a foreground window that is not part of the desktop covers its monitor on
// all four sides (a larger window counts too). The desktop is the shell window and the
// windows of classes "WorkerW", "Progman" and "#32769" (the root desktop window): clicking
// the desktop makes one of them the foreground, and they cover the monitor without being
// a game.
bool IsFullScreenForeground(const ForegroundWindowInfo& info);

// What a full-screen finding reports: "unknown", "Full-screen Application", 0.5 ms.
GameProfile FullScreenPseudoProfile();

using ForegroundProbe = std::function<ForegroundWindowInfo()>;

// True with `out` the full-screen pseudo-profile; false with `out` untouched.
bool CheckFullScreenForegroundWith(const ForegroundProbe& probe, GameProfile& out);

// CheckFullScreenForegroundWith over the real foreground window.
bool CheckFullScreenForeground(GameProfile& out);

} // namespace Core
