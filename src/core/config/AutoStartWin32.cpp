#include "core/config/AutoStart.h"

#include <windows.h>

#include <string>

namespace Core {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"Quorvane";

} // namespace

bool AutoStart::SetEnabled(bool enable) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    bool done = false;
    if (enable) {
        // A longer path arrives truncated by the system; the entry is then simply wrong
        // until the user toggles the option again.
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        const std::wstring data = L"\"" + std::wstring(path) + L"\" --minimized";
        // The size counts the terminating NUL, as REG_SZ data should.
        const DWORD size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        done = RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), size) ==
               ERROR_SUCCESS;
    } else {
        done = RegDeleteValueW(key, kValueName) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return done;
}

bool AutoStart::IsEnabled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    const bool exists = RegQueryValueExW(key, kValueName, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return exists;
}

} // namespace Core
