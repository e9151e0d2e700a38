#include "core/games/ProcessScan.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cwchar>

namespace Core {

bool ListProcessNames(std::vector<std::wstring>& names) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry); // 568 in a 64-bit process; the call checks it
    if (!Process32FirstW(snapshot, &entry)) {
        CloseHandle(snapshot);
        return false;
    }
    do {
        // szExeFile is the file name without folder; read it up to its NUL, never past
        // the array even if the system left it unterminated.
        const size_t capacity = sizeof(entry.szExeFile) / sizeof(entry.szExeFile[0]);
        names.emplace_back(entry.szExeFile, wcsnlen(entry.szExeFile, capacity));
    } while (Process32NextW(snapshot, &entry));
    CloseHandle(snapshot);
    return true;
}

} // namespace Core
