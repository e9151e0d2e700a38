#include "core/games/FullScreenCheck.h"

namespace Core {

namespace {

bool IsDesktopWindow(const ForegroundWindowInfo& info) {
    // Windows 10/11 draw the wallpaper and icons in "WorkerW" and "Progman" windows that
    // are not always the shell window. "#32769" is the root desktop window's class: Wine
    // reports it as the foreground window whenever no other window is in front.
    return info.isShellWindow || info.className == L"WorkerW" || info.className == L"Progman" ||
           info.className == L"#32769";
}

} // namespace

bool IsFullScreenForeground(const ForegroundWindowInfo& info) {
    if (!info.present || IsDesktopWindow(info) || !info.monitorKnown) return false;
    const ScreenRect& w = info.window;
    const ScreenRect& m = info.monitor;
    return w.left <= m.left && w.top <= m.top && w.right >= m.right && w.bottom >= m.bottom;
}

GameProfile FullScreenPseudoProfile() { return GameProfile{L"unknown", L"Full-screen Application", 0.5}; }

bool CheckFullScreenForegroundWith(const ForegroundProbe& probe, GameProfile& out) {
    if (!IsFullScreenForeground(probe())) return false;
    out = FullScreenPseudoProfile();
    return true;
}

bool CheckFullScreenForeground(GameProfile& out) { return CheckFullScreenForegroundWith(ProbeForegroundWindow, out); }

} // namespace Core
