// WM_DPICHANGED through the real window procedure, window, device and interface, under
// Wine. Windows sends this message from inside the process when the window reaches a
// monitor of another scale, so it is sent in-process here too (another process cannot
// hand over the suggested rectangle).
#include "support/TestAccess.h"
#include "ui/Scale.h"

#include <windows.h>

#include <imgui.h>

#include <gtest/gtest.h>

namespace {

TEST(DpiChange, WindowTakesTheSuggestedRectangleAndTheInterfaceRescalesAtOnce) {
    // The controller's stores are never loaded: it holds the defaults and never saves them
    // (the test's window position is not the user's).
    App app;
    ASSERT_TRUE(TestAccess::CreateMainWindow(app, GetModuleHandleW(nullptr)));
    ASSERT_TRUE(TestAccess::InitImGui(app));
    const HWND hwnd = TestAccess::Window(app);
    ShowWindow(hwnd, SW_SHOW);
    TestAccess::RenderFrame(app);
    const float bodyAt96 = ImGui::GetIO().FontDefault->FontSize;
    const ImVec2 paddingAt96 = ImGui::GetStyle().WindowPadding;
    ASSERT_EQ(bodyAt96, 15.0f);

    RECT suggested{40, 20, 1440, 880};
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT now{};
    GetWindowRect(hwnd, &now);
    EXPECT_EQ(now.left, 40);
    EXPECT_EQ(now.top, 20);
    EXPECT_EQ(now.right - now.left, 1400);
    EXPECT_EQ(now.bottom - now.top, 860);
    // Before any frame: fonts rebuilt at their scaled sizes, style scaled from the theme.
    EXPECT_EQ(Ui::DpiScale(), 1.5f);
    EXPECT_EQ(ImGui::GetIO().FontDefault->FontSize, 22.0f);
    EXPECT_EQ(ImGui::GetStyle().WindowPadding.x, paddingAt96.x * 1.5f);
    // The renderer makes its font texture again, and the frame is drawn.
    TestAccess::RenderFrame(app);
    EXPECT_NE(ImGui::GetIO().Fonts->TexID, nullptr);
    EXPECT_FALSE(TestAccess::Graphics(app).Lost());

    // Back to 100 %: exactly the 96-DPI interface again, nothing compounded.
    RECT back{40, 20, 976, 699};
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(ImGui::GetIO().FontDefault->FontSize, bodyAt96);
    EXPECT_EQ(ImGui::GetStyle().WindowPadding.x, paddingAt96.x);
    TestAccess::RenderFrame(app);

    // A suggestion without a usable rectangle keeps a usable window.
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(96, 96), 0);
    GetWindowRect(hwnd, &now);
    EXPECT_GE(now.right - now.left, 640);
    // The window's destruction asked this thread's (absent) loop to quit; later tests pump.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Dragged onto a monitor of another scale, the window gets Windows' rectangle as it is: it
// keeps the cursor on the title bar, even where the window sticks out of the work area.
// Outside a drag the same suggestion is moved into the work area. The move loop's
// messages are sent as Windows sends them around the drag.
TEST(DpiChange, SuggestionDuringADragIsTakenAsItIs) {
    App app;
    ASSERT_TRUE(TestAccess::CreateMainWindow(app, GetModuleHandleW(nullptr)));
    ASSERT_TRUE(TestAccess::InitImGui(app));
    const HWND hwnd = TestAccess::Window(app);
    ShowWindow(hwnd, SW_SHOW);
    TestAccess::RenderFrame(app);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;

    // Partly past the left and the bottom edge: only a drag leaves it so. (Not larger
    // than the screen: Windows cuts a window to its largest tracking size.)
    const RECT suggested{work.left - 500, work.bottom - 700, work.left + 902, work.bottom + 100};
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    RECT copy = suggested;
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&copy));
    RECT now{};
    GetWindowRect(hwnd, &now);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_EQ(now.bottom, suggested.bottom);
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(TestAccess::Graphics(app).Lost());

    copy = suggested;
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&copy));
    GetWindowRect(hwnd, &now);
    EXPECT_EQ(now.left, work.left);
    EXPECT_EQ(now.bottom, work.bottom);
    EXPECT_EQ(now.right - now.left, suggested.right - suggested.left);
    EXPECT_EQ(now.bottom - now.top, suggested.bottom - suggested.top);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

} // namespace
