// Plays the other side of the command line for the end-to-end tests:
//   CommandPeerWin32 hang      a window of Quorvane's class that never answers (a hung copy)
//   CommandPeerWin32 old       a window of Quorvane's class that does not know commands (an
//                              older version: DefWindowProc answers WM_COPYDATA with 0)
//   CommandPeerWin32 send TAG HEX  sends WM_COPYDATA (dwData TAG, decimal; the bytes HEX) to
//                              the running Quorvane, as any program could, and prints
//                              result=<what its window procedure returned, decimal>
// The windows end by themselves after a minute in case a test forgets them. Exit code 0,
// or 1 when there is nothing to send to / the send failed.
#include "app/WindowNames.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND MakeWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kMainWindowClass;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, kMainWindowClass, L"CommandPeer", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

std::string FromHex(const char* hex) {
    std::string bytes;
    for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2)
        bytes += static_cast<char>(std::strtoul(std::string(hex + i, 2).c_str(), nullptr, 16));
    return bytes;
}

int Send(const char* tag, const char* hex) {
    HWND target = FindWindowW(kMainWindowClass, nullptr);
    if (target == nullptr)
        return 1;
    std::string bytes = FromHex(hex);
    COPYDATASTRUCT data{};
    data.dwData = std::strtoull(tag, nullptr, 10);
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.empty() ? nullptr : bytes.data();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000,
                             &result)) {
        std::printf("failed=%lu\n", GetLastError());
        return 1;
    }
    std::printf("result=%llu\n", static_cast<unsigned long long>(result));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "send" && argc > 3)
        return Send(argv[2], argv[3]);
    if (MakeWindow() == nullptr)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    if (mode == "hang") {
        Sleep(60000); // messages are never retrieved: sent messages wait forever
        return 0;
    }
    const ULONGLONG end = GetTickCount64() + 60000;
    MSG msg{};
    while (GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    return 0;
}
