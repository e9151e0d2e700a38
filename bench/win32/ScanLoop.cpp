// Reference program for the performance driver: the least a hidden Gaming Mode can cost.
// A bare loop that takes a Toolhelp snapshot of the processes every 500 ms and compares
// each name with twelve game names, and nothing else (no window, no settings, no timer).
// Runs until killed.
#include <windows.h>

#include <tlhelp32.h>

#include <cwchar>

namespace {

constexpr const wchar_t* kNames[] = {L"cs2.exe",        L"valorant.exe",  L"fortniteclient-win64-shipping.exe",
                                     L"r5apex.exe",     L"overwatch.exe", L"rainbowsix.exe",
                                     L"eldenring.exe",  L"gta5.exe",      L"rocketleague.exe",
                                     L"dota2.exe",      L"league of legends.exe", L"minecraft.exe"};

bool AnyGameRuns() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        for (const wchar_t* name : kNames)
            if (_wcsicmp(entry.szExeFile, name) == 0) found = true;
    CloseHandle(snapshot);
    return found;
}

} // namespace

int main() {
    volatile bool seen = false;
    for (;;) {
        seen = AnyGameRuns();
        Sleep(500);
    }
    return seen ? 1 : 0;
}
