// A notification area that is there but refuses every icon, as Explorer does while it is
// busy early in a logon: a top-level window of the taskbar's class, found before Explorer's
// own, that answers every Shell_NotifyIcon request with FALSE. It prints the number of
// requests it refused (one line per request) and leaves after the given seconds, after
// which the real notification area takes icons again.
//   TrayRefuserWin32 SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

int refused = 0;

LRESULT CALLBACK Procedure(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) {
        std::printf("refused=%d\n", ++refused);
        std::fflush(stdout);
        return FALSE;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    const DWORD seconds = argc > 1 ? static_cast<DWORD>(std::atoi(argv[1])) : 10;
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Shell_TrayWnd";
    if (RegisterClassW(&wc) == 0) return 1;
    // Topmost and newer than Explorer's: the first window of the class that shell32 finds.
    HWND wnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1,
                               nullptr, nullptr, wc.hInstance, nullptr);
    if (wnd == nullptr || FindWindowExW(nullptr, nullptr, wc.lpszClassName, nullptr) != wnd) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    const ULONGLONG until = GetTickCount64() + seconds * 1000ULL;
    while (GetTickCount64() < until) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    DestroyWindow(wnd);
    return 0;
}
