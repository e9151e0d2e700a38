// The tray icon comes back when the taskbar is (re)created: at logon after a start that
// found no notification area, and after Explorer restarts. Driven through the real
// window procedure and the real notification area of Wine.
#include "support/TestAccess.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

namespace {

// NIM_MODIFY succeeds only for an icon the notification area knows.
bool IconExists(HWND wnd) {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = wnd;
    d.uID = 1;
    d.uFlags = NIF_TIP;
    wcscpy(d.szTip, L"probe");
    return Shell_NotifyIconW(NIM_MODIFY, &d) != FALSE;
}

TEST(TaskbarCreated, IconIsAddedAgain) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(&App::WndProc);
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuorvaneTrayTestWnd";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    {
        App app;
        TestAccess::Window(app) = CreateWindowExW(0, wc.lpszClassName, L"tray test", WS_OVERLAPPED, 0, 0, 100,
                                                  100, nullptr, nullptr, wc.hInstance, &app);
        const HWND hwnd = TestAccess::Window(app);
        ASSERT_NE(hwnd, nullptr);
        Core::TrayIcon& tray = TestAccess::Tray(app); // made with the host, not yet added
        if (!tray.Add(hwnd)) GTEST_SKIP() << "no notification area on this display";
        ASSERT_TRUE(IconExists(hwnd));

        // The icon is lost, as when Explorer restarts (or it never got added at logon).
        NOTIFYICONDATAW d{};
        d.cbSize = sizeof d;
        d.hWnd = hwnd;
        d.uID = 1;
        Shell_NotifyIconW(NIM_DELETE, &d);
        ASSERT_FALSE(IconExists(hwnd));

        SendMessageW(hwnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        EXPECT_TRUE(IconExists(hwnd));
        EXPECT_TRUE(tray.IsAdded());
        // The tooltip written before survives the re-add.
        tray.SetTooltip(L"Quorvane \u2014 0.500 ms active");
        SendMessageW(hwnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        EXPECT_EQ(tray.Tooltip(), L"Quorvane \u2014 0.500 ms active");
        EXPECT_TRUE(IconExists(hwnd));
    }
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    // The window's destruction asked this thread's (absent) loop to quit; later tests pump.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

} // namespace
