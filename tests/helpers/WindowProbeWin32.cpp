// Looks at (or nudges) the running Quorvane window from outside, as another program
// would: the end-to-end tests run it under Wine next to Quorvane.exe.
//   WindowProbeWin32 info      prints: found visible iconic width height x y
//   WindowProbeWin32 close     posts WM_CLOSE (the title bar's close button)
//   WindowProbeWin32 minimize  minimises the window
//   WindowProbeWin32 restore   restores it
// Exit code 0 when the window exists, 1 when it does not.
#include <windows.h>

#include <cstdio>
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
    }
    RECT r{};
    GetWindowRect(wnd, &r);
    wchar_t title[128] = {};
    // InternalGetWindowText reads the text without sending WM_GETTEXT, which would block
    // while the program is still busy starting up.
    InternalGetWindowText(wnd, title, 128);
    std::printf("found=1 visible=%d iconic=%d width=%ld height=%ld x=%ld y=%ld title=%ls\n",
                IsWindowVisible(wnd) ? 1 : 0, IsIconic(wnd) ? 1 : 0, r.right - r.left, r.bottom - r.top, r.left,
                r.top, title);
    std::fflush(stdout);
    return 0;
}
