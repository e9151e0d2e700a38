// In the program the window outlives the application object: the process ends with it,
// which is quicker than destroying it. Messages that still reach it afterwards (a broadcast,
// a second copy's request, a close) must not reach the object that is gone.
#include "app/AppMessages.h"
#include "support/TestAccess.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(WindowAfterTeardown, MessagesNoLongerReachTheApplication) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(&App::WndProc);
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuorvaneTeardownTestWnd";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND hwnd = nullptr;
    {
        App app;
        app.LeaveWindowToProcess();
        TestAccess::Window(app) = CreateWindowExW(0, wc.lpszClassName, L"teardown test", WS_OVERLAPPED, 0, 0, 100,
                                                  100, nullptr, nullptr, wc.hInstance, &app);
        hwnd = TestAccess::Window(app);
        ASSERT_NE(hwnd, nullptr);
        ASSERT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&app));
    }
    ASSERT_TRUE(IsWindow(hwnd)) << "the window is left to the process";
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0) << "the window still points at the destroyed object";
    // What may still arrive: each is answered by the system's defaults, none reaches the
    // object, and a close leaves the window to the process.
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200));
    SendMessageW(hwnd, WM_SHOWEXISTING, 0, 0);
    SendMessageW(hwnd, WM_SETTINGCHANGE, 0, 0);
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindow(hwnd);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
