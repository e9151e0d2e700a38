/*
 * Checks whether the process token is elevated, and opens this executable's own file with read
 * sharing only, growing the path buffer until GetModuleFileNameW returns the whole path.
 */
#include "app/OwnFileHold.h"

#include <string>
#include <vector>

namespace OwnFileHold {

bool RunsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) &&
                          elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

HANDLE HoldOwnFile() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return INVALID_HANDLE_VALUE;
        // A truncated path fills the buffer or sets the insufficient-buffer error, so the buffer
        // doubles from MAX_PATH, giving up once one of 32768 characters or more still truncates.
        if (length < path.size() && GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        if (path.size() >= 32768) return INVALID_HANDLE_VALUE;
        path.resize(path.size() * 2);
    }
    return CreateFileW(path.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

} // namespace OwnFileHold
