/*
 * Unit tests for the full-screen foreground test. A table of window and monitor rectangles, class
 * names and flags goes through IsFullScreenForeground. CheckFullScreenForegroundWith is driven by
 * a lambda that supplies the window information, and is checked both for what it returns and for
 * what it writes into its output profile.
 */
#include "core/games/FullScreenCheck.h"

#include <gtest/gtest.h>

namespace {

using Core::ForegroundWindowInfo;
using Core::ScreenRect;

// Builds a present window whose monitor is known, so each case changes only the field it tests.
// The default class name matches none of the desktop classes the check rejects.
ForegroundWindowInfo Front(ScreenRect window, ScreenRect monitor, const wchar_t* className = L"GameWindow") {
    ForegroundWindowInfo info;
    info.present = true;
    info.className = className;
    info.window = window;
    info.monitorKnown = true;
    info.monitor = monitor;
    return info;
}

TEST(FullScreenCheck, ComparesWindowWithItsMonitor) {
    const ScreenRect primary{0, 0, 1920, 1080};
    const ScreenRect secondary{-1280, -200, 0, 824}; // left of and above the primary's origin
    ForegroundWindowInfo noWindow;
    ForegroundWindowInfo shell = Front(primary, primary, L"SomeShellClass");
    shell.isShellWindow = true;
    // The rectangles match, so only the unknown monitor can make this case false.
    ForegroundWindowInfo noMonitor = Front(primary, primary);
    noMonitor.monitorKnown = false;

    const struct {
        const char* what;
        ForegroundWindowInfo info;
        bool fullScreen;
    } cases[] = {
        {"exactly covers", Front(primary, primary), true},
        {"larger than its monitor", Front({-8, -8, 1928, 1088}, primary), true},
        {"covers a secondary monitor", Front(secondary, secondary), true},
        {"left one pixel short", Front({1, 0, 1920, 1080}, primary), false},
        {"top one pixel short", Front({0, 1, 1920, 1080}, primary), false},
        {"right one pixel short", Front({0, 0, 1919, 1080}, primary), false},
        {"bottom one pixel short", Front({0, 0, 1920, 1079}, primary), false},
        {"secondary, one pixel short", Front({-1279, -200, 0, 824}, secondary), false},
        {"no foreground window", noWindow, false},
        {"shell window", shell, false},
        {"desktop WorkerW", Front(primary, primary, L"WorkerW"), false},
        {"desktop Progman", Front(primary, primary, L"Progman"), false},
        {"root desktop window", Front(primary, primary, L"#32769"), false},
        {"class names compare exactly", Front(primary, primary, L"WorkerWindow"), true},
        {"monitor information failed", noMonitor, false},
    };
    // SCOPED_TRACE labels a failure with the case's text, since every row shares one EXPECT_EQ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Core::IsFullScreenForeground(c.info), c.fullScreen);
    }
}

TEST(FullScreenCheck, ReportsThePseudoProfileOrLeavesOutUntouched) {
    const ScreenRect monitor{0, 0, 800, 600};
    // The fields start with values the check never writes, so any write on the false path would
    // show.
    Core::GameProfile out{L"untouched", L"untouched", 9.0};
    EXPECT_FALSE(Core::CheckFullScreenForegroundWith([&] { return Front({0, 0, 800, 599}, monitor); }, out));
    EXPECT_EQ(out.process, L"untouched");
    EXPECT_EQ(out.name, L"untouched");
    EXPECT_EQ(out.resMs, 9.0);

    // On success all three fields are replaced by the fixed pseudo-profile: process "unknown", a
    // generic name and 0.5 ms.
    EXPECT_TRUE(Core::CheckFullScreenForegroundWith([&] { return Front(monitor, monitor); }, out));
    EXPECT_EQ(out.process, L"unknown");
    EXPECT_EQ(out.name, L"Full-screen Application");
    EXPECT_EQ(out.resMs, 0.5);
}

} // namespace
