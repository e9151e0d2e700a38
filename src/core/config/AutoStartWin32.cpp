#include "core/config/AutoStart.h"

#include <windows.h>

#include <string>
#include <vector>

namespace Core {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"Quorvane";

// This executable's full path, of any length (the system cuts a path that does not fit the
// buffer and says so); empty when it cannot be read.
std::wstring ModulePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size() && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return std::wstring(buffer.data(), length);
        if (buffer.size() >= 32768) return {}; // longer than any path Windows allows
        buffer.resize(buffer.size() * 2);
    }
}

// The value's text when it is a string; nothing otherwise (missing, or of another type).
bool ReadRunValue(std::wstring& text) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool read = false;
    if (RegQueryValueExW(key, kValueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS) {
            text.assign(data.data()); // up to the first NUL, stored or added
            read = true;
        }
    }
    RegCloseKey(key);
    return read;
}

bool ValueExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    const bool exists = RegQueryValueExW(key, kValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return exists;
}

} // namespace

bool AutoStart::SetEnabled(bool enable) {
    std::wstring data;
    if (enable) {
        const std::wstring path = ModulePath();
        if (path.empty()) return false; // never a value cut short
        data = RunValueFor(path);
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    bool done = false;
    if (enable) {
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
    std::wstring text;
    return ReadRunValue(text) && RunValueNames(text, ModulePath());
}

bool AutoStart::FollowMovedProgram() {
    if (!ValueExists() || IsEnabled()) return false;
    return SetEnabled(true);
}

} // namespace Core
