// Looks at (or nudges) the running Quorvane window from outside, as another program
// would: the end-to-end tests run it under Wine next to Quorvane.exe.
//   WindowProbeWin32 info      prints: found visible iconic width height x y
//   WindowProbeWin32 close     posts WM_CLOSE (the title bar's close button)
//   WindowProbeWin32 minimize  minimises the window
//   WindowProbeWin32 restore   restores it
//   WindowProbeWin32 move X Y  moves it (outer top-left corner), as a drag would
//   WindowProbeWin32 endsession  sends what Windows sends at logoff: WM_QUERYENDSESSION,
//                              then WM_ENDSESSION (ending); prints query=<its answer>
// Exit code 0 when the window exists, 1 when it does not.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "info";
    HWND wnd = FindWindowW(L"QuorvaneWnd", nullptr);
    if (wnd == nullptr) {
        std::printf("found=0\n");
        return 1;
    }
    if (std::strcmp(command, "close") == 0) {
        PostMessageW(wnd, WM_CLOSE, 0, 0);
    } else if (std::strcmp(command, "minimize") == 0) {
        ShowWindow(wnd, SW_MINIMIZE);
    } else if (std::strcmp(command, "restore") == 0) {
        ShowWindow(wnd, SW_RESTORE);
    } else if (std::strcmp(command, "move") == 0 && argc > 3) {
        SetWindowPos(wnd, nullptr, std::atoi(argv[2]), std::atoi(argv[3]), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (std::strcmp(command, "endsession") == 0) {
        // Windows waits about five seconds for each answer before it ends the process.
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(wnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
        std::printf("query=%d\n", static_cast<int>(answer));
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(wnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &ignored);
        std::fflush(stdout);
        return 0;
    }
    RECT r{};
    GetWindowRect(wnd, &r);
    wchar_t title[128] = {};
    // InternalGetWindowText reads the text without sending WM_GETTEXT, which would block
    // while the program is still busy starting up.
    InternalGetWindowText(wnd, title, 128);
    RECT client{};
    GetClientRect(wnd, &client);
    std::printf("found=1 visible=%d iconic=%d width=%ld height=%ld x=%ld y=%ld client_w=%ld client_h=%ld "
                "screen_w=%d screen_h=%d title=%ls\n",
                IsWindowVisible(wnd) ? 1 : 0, IsIconic(wnd) ? 1 : 0, r.right - r.left, r.bottom - r.top, r.left,
                r.top, client.right, client.bottom, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                title);
    std::fflush(stdout);
    return 0;
}
