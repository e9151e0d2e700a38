#include "core/games/FullScreenCheck.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Real windows on the X display Wine draws to (Xvfb in CI). Foreground changes arrive
// through the window manager's and Wine's messages, so every wait pumps messages and
// polls with a time-out instead of sleeping a fixed time.
bool PumpUntil(const std::function<bool()>& done, DWORD patience = 10000) {
    const ULONGLONG deadline = GetTickCount64() + patience;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(10);
    }
}

RECT PrimaryMonitor() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class FullScreenWindows : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "these tests need an X display for Wine (e.g. Xvfb)";
        Register(L"QuorvaneTestGame");
        Register(L"WorkerW"); // the class the desktop uses on Windows 10/11
        monitor = PrimaryMonitor();
        ASSERT_GT(monitor.right - monitor.left, 2);
    }
    void TearDown() override {
        for (HWND window : windows) {
            if (IsWindow(window)) DestroyWindow(window);
        }
        PumpUntil([] { return true; }, 0);
    }

    // A borderless popup at `rect`, brought to the foreground.
    HWND ShowInFront(const wchar_t* className, const RECT& rect) {
        HWND window = CreateWindowExW(0, className, L"Quorvane test", WS_POPUP, rect.left, rect.top,
                                      rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (!window) return nullptr;
        windows.push_back(window);
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        if (!PumpUntil([window] { return GetForegroundWindow() == window; })) return nullptr;
        return window;
    }

    // Moves the window to `rect` and waits until Windows reports it there, still in front.
    bool MoveTo(HWND window, const RECT& rect) {
        SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return PumpUntil([&] {
            RECT now{};
            GetWindowRect(window, &now);
            return SameRect(now, rect) && GetForegroundWindow() == window;
        });
    }

    RECT monitor{};

private:
    void Register(const wchar_t* className) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        RegisterClassW(&windowClass); // fails harmlessly when a previous test registered it
    }

    std::vector<HWND> windows;
};

TEST_F(FullScreenWindows, WindowCoveringItsMonitorCountsAndOnePixelShortDoesNot) {
    HWND window = ShowInFront(L"QuorvaneTestGame", monitor);
    ASSERT_NE(window, nullptr) << "the test window did not come to the foreground";

    Core::GameProfile out;
    EXPECT_TRUE(Core::CheckFullScreenForeground(out));
    EXPECT_EQ(out.process, L"unknown");
    EXPECT_EQ(out.name, L"Full-screen Application");
    EXPECT_EQ(out.resMs, 0.5);

    const RECT m = monitor;
    const struct {
        const char* side;
        RECT rect;
    } shorter[] = {
        {"left", {m.left + 1, m.top, m.right, m.bottom}},
        {"top", {m.left, m.top + 1, m.right, m.bottom}},
        {"right", {m.left, m.top, m.right - 1, m.bottom}},
        {"bottom", {m.left, m.top, m.right, m.bottom - 1}},
    };
    for (const auto& c : shorter) {
        SCOPED_TRACE(c.side);
        ASSERT_TRUE(MoveTo(window, c.rect));
        Core::GameProfile untouched{L"untouched", L"", 9.0};
        EXPECT_FALSE(Core::CheckFullScreenForeground(untouched));
        EXPECT_EQ(untouched.process, L"untouched");
    }

    ASSERT_TRUE(MoveTo(window, monitor));
    EXPECT_TRUE(Core::CheckFullScreenForeground(out));
}

TEST_F(FullScreenWindows, DesktopWindowCoveringTheMonitorDoesNotCount) {
    HWND desktop = ShowInFront(L"WorkerW", monitor);
    ASSERT_NE(desktop, nullptr) << "the test window did not come to the foreground";
    const Core::ForegroundWindowInfo info = Core::ProbeForegroundWindow();
    EXPECT_EQ(info.className, L"WorkerW");
    EXPECT_TRUE(info.monitorKnown);

    Core::GameProfile out{L"untouched", L"", 9.0};
    EXPECT_FALSE(Core::CheckFullScreenForeground(out));
    EXPECT_EQ(out.process, L"untouched");
}

TEST_F(FullScreenWindows, NothingInFrontDoesNotCount) {
    // Destroying the only window in front leaves no foreground window at all.
    HWND window = ShowInFront(L"QuorvaneTestGame", monitor);
    ASSERT_NE(window, nullptr) << "the test window did not come to the foreground";
    DestroyWindow(window);
    ASSERT_TRUE(PumpUntil([] { return GetForegroundWindow() == nullptr; }));
    Core::GameProfile out{L"untouched", L"", 9.0};
    EXPECT_FALSE(Core::CheckFullScreenForeground(out));

    // The root desktop window covers the monitor; Wine puts it in front when nothing else is.
    HWND root = GetDesktopWindow();
    SetForegroundWindow(root);
    ASSERT_TRUE(PumpUntil([root] { return GetForegroundWindow() == root; }));
    EXPECT_FALSE(Core::CheckFullScreenForeground(out));
    EXPECT_EQ(out.process, L"untouched");
}

} // namespace
