// Looks at (or nudges) the running Quorvane window from outside, as another program
// would: the end-to-end tests run it under Wine next to Quorvane.exe.
//   WindowProbeWin32 info      prints: found visible iconic width height x y, the client and
//                              screen sizes, the work area (work_l work_t work_r work_b)
//   WindowProbeWin32 close     posts WM_CLOSE (the title bar's close button)
//   WindowProbeWin32 minimize  minimises the window
//   WindowProbeWin32 restore   restores it
//   WindowProbeWin32 move X Y  moves it (outer top-left corner), as a drag would
//   WindowProbeWin32 size W H  gives it that outer size, as a DPI change during a drag does
//   WindowProbeWin32 sysmove   posts WM_SYSCOMMAND SC_MOVE: Windows' move loop starts, the
//                              mouse then drags the window until a click
//   WindowProbeWin32 trayicon  prints icon=1 when the notification area knows the window's
//                              icon (a modification of it with nothing to change succeeds)
//   WindowProbeWin32 stats     prints the owning process's handles, private bytes, working
//                              set and threads
//   WindowProbeWin32 tray EVENT  posts the tray icon's notification EVENT (decimal), as the
//                              notification area does (513+2=515 double click, 1025 Enter)
//   WindowProbeWin32 traymenu X Y  sends what the menu key on the tray icon sends (version 4:
//                              the anchor X Y in wParam) and prints where the menu appears
//   WindowProbeWin32 endsession  sends what Windows sends at logoff: WM_QUERYENDSESSION,
//                              then WM_ENDSESSION (ending); prints query=<its answer>
//   WindowProbeWin32 quit [CLASS]  posts WM_CLOSE to the window of that class (default
//                              Quorvane's) and prints only posted=<Unix time, seconds>: when
//                              the close was sent, on the clock the test driver reads too
// Exit code 0 when the window exists, 1 when it does not.
#include "app/WindowNames.h"

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <string>

namespace {

// The system time, which Wine reads from the same real-time clock as Linux programs.
double UnixSeconds() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks) / 1e7 - 11644473600.0; // 100 ns units since 1601
}

// Handles a process holds, from the system's handle table: Wine answers
// GetProcessHandleCount with 0, but lists every process's handles here (the extended
// class where it exists: its process ids are not cut to 16 bits).
long HandlesOf(DWORD pid) {
    using QueryFn = LONG(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return -1;
    struct Extended {
        PVOID object;
        ULONG_PTR pid, handle;
        ULONG access;
        USHORT creator, type;
        ULONG attributes, reserved;
    };
    struct Classic {
        USHORT pid, creator;
        UCHAR type, flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    std::vector<unsigned char> buffer(1 << 20);
    for (ULONG cls : {64UL, 16UL}) {
        LONG status;
        ULONG needed = 0;
        while ((status = query(cls, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) ==
                   static_cast<LONG>(0xC0000004) && buffer.size() < (256u << 20))
            buffer.resize(buffer.size() * 2);
        if (status != 0) continue;
        long count = 0;
        const ULONG_PTR entries = *reinterpret_cast<ULONG_PTR*>(buffer.data());
        if (cls == 64) {
            const auto* e = reinterpret_cast<const Extended*>(buffer.data() + 2 * sizeof(ULONG_PTR));
            for (ULONG_PTR i = 0; i < entries; ++i) count += e[i].pid == pid ? 1 : 0;
        } else {
            const ULONG n = *reinterpret_cast<ULONG*>(buffer.data());
            const auto* e = reinterpret_cast<const Classic*>(buffer.data() + sizeof(ULONG_PTR));
            for (ULONG i = 0; i < n; ++i) count += e[i].pid == static_cast<USHORT>(pid) ? 1 : 0;
        }
        return count;
    }
    return -1;
}

// The current folder of another process: PEB -> process parameters -> CurrentDirectory.
std::wstring CurrentFolderOf(HANDLE process) {
    using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    struct BasicInformation {
        LONG exitStatus;
        void* peb;
        ULONG_PTR affinity;
        LONG basePriority;
        ULONG_PTR processId;
        ULONG_PTR parentProcessId;
    } basic{};
    if (query == nullptr || query(process, 0 /* ProcessBasicInformation */, &basic, sizeof basic, nullptr) != 0)
        return L"?";
    void* parameters = nullptr; // PEB64: ProcessParameters at 0x20
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, static_cast<char*>(basic.peb) + 0x20, &parameters, sizeof parameters, &read))
        return L"?";
    struct {
        USHORT length;
        USHORT maximumLength;
        ULONG padding;
        wchar_t* buffer;
    } folder{}; // RTL_USER_PROCESS_PARAMETERS64: CurrentDirectory.DosPath at 0x38
    if (!ReadProcessMemory(process, static_cast<char*>(parameters) + 0x38, &folder, sizeof folder, &read))
        return L"?";
    std::wstring text(folder.length / sizeof(wchar_t), L'\0');
    if (!ReadProcessMemory(process, folder.buffer, text.data(), folder.length, &read)) return L"?";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "info";
    const bool quit = std::strcmp(command, "quit") == 0;
    const std::string className = quit && argc > 2 ? argv[2] : std::string();
    HWND wnd = FindWindowW(className.empty() ? kMainWindowClass : std::wstring(className.begin(), className.end()).c_str(),
                           nullptr);
    if (wnd == nullptr) {
        std::printf("found=0\n");
        return 1;
    }
    if (quit) {
        const double posted = UnixSeconds();
        PostMessageW(wnd, WM_CLOSE, 0, 0);
        std::printf("posted=%.6f\n", posted);
        std::fflush(stdout);
        return 0;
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
    } else if (std::strcmp(command, "size") == 0 && argc > 3) {
        SetWindowPos(wnd, nullptr, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (std::strcmp(command, "sysmove") == 0) {
        PostMessageW(wnd, WM_SYSCOMMAND, SC_MOVE, 0);
    } else if (std::strcmp(command, "trayicon") == 0) {
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof icon;
        icon.hWnd = wnd;
        icon.uID = 1;
        std::printf("icon=%d\n", Shell_NotifyIconW(NIM_MODIFY, &icon) ? 1 : 0);
        std::fflush(stdout);
        return 0;
    } else if (std::strcmp(command, "stats") == 0) {
        DWORD pid = 0;
        GetWindowThreadProcessId(wnd, &pid);
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        PROCESS_MEMORY_COUNTERS_EX memory{};
        if (process != nullptr) {
            GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
            CloseHandle(process);
        }
        const long handles = HandlesOf(pid);
        int threads = 0;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        if (snapshot != INVALID_HANDLE_VALUE) {
            for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
                if (entry.th32OwnerProcessID == pid) ++threads;
            CloseHandle(snapshot);
        }
        // Wine reports no private bytes (0); the working set is what it does report.
        std::printf("handles=%ld private=%llu working=%llu threads=%d\n", handles,
                    static_cast<unsigned long long>(memory.PrivateUsage),
                    static_cast<unsigned long long>(memory.WorkingSetSize), threads);
        std::fflush(stdout);
        return 0;
    } else if (std::strcmp(command, "process") == 0) {
        // The priority class of the window's process and its current folder (read from
        // its process parameters, as a debugger would).
        DWORD pid = 0;
        GetWindowThreadProcessId(wnd, &pid);
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        if (process == nullptr) {
            std::printf("found=0\n");
            return 1;
        }
        std::printf("priority=0x%lx cwd=%ls\n", GetPriorityClass(process), CurrentFolderOf(process).c_str());
        CloseHandle(process);
        std::fflush(stdout);
        return 0;
    } else if (std::strcmp(command, "traymenu") == 0 && argc > 3) {
        // The menu key on the focused icon, as the notification area reports it to a
        // version 4 icon: WM_CONTEXTMENU with the icon's anchor in wParam. Prints where
        // the popup menu (window class #32768) appears: menu_x= menu_y=, or menu=none.
        const int x = std::atoi(argv[2]);
        const int y = std::atoi(argv[3]);
        PostMessageW(wnd, 0x8000 + 0x64 /* WM_TRAYICON */, MAKEWPARAM(x, y), MAKELPARAM(WM_CONTEXTMENU, 1));
        for (int i = 0; i < 100; ++i) {
            for (HWND menu = FindWindowExW(nullptr, nullptr, MAKEINTATOM(32768), nullptr); menu != nullptr;
                 menu = FindWindowExW(nullptr, menu, MAKEINTATOM(32768), nullptr)) {
                RECT r{};
                if (!IsWindowVisible(menu) || !GetWindowRect(menu, &r)) continue;
                std::printf("menu_x=%ld menu_y=%ld\n", r.left, r.top);
                std::fflush(stdout);
                return 0;
            }
            Sleep(100);
        }
        std::printf("menu=none\n");
        std::fflush(stdout);
        return 0;
    } else if (std::strcmp(command, "tray") == 0 && argc > 2) {
        PostMessageW(wnd, 0x8000 + 0x64 /* WM_TRAYICON */, 1, std::atoi(argv[2]));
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
    // The work area of the window's monitor (what the taskbar leaves).
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    std::printf("found=1 visible=%d iconic=%d width=%ld height=%ld x=%ld y=%ld client_w=%ld client_h=%ld "
                "screen_w=%d screen_h=%d work_l=%ld work_t=%ld work_r=%ld work_b=%ld title=%ls\n",
                IsWindowVisible(wnd) ? 1 : 0, IsIconic(wnd) ? 1 : 0, r.right - r.left, r.bottom - r.top, r.left,
                r.top, client.right, client.bottom, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                work.left, work.top, work.right, work.bottom, title);
    std::fflush(stdout);
    return 0;
}
