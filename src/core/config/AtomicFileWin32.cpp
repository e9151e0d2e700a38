#include "core/config/AtomicFile.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace Core {
namespace {

FileResult Failure(const char* step, DWORD error) {
    FileResult r;
    r.step = step;
    r.systemError = error;
    r.notFound = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return r;
}

FileResult Success() {
    FileResult r;
    r.ok = true;
    return r;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// WRITE_THROUGH: the call returns only once the rename is on the disk.
// Windows refuses to rename over a file that any handle holds open, even one shared for
// delete; virus scanners and indexers open freshly written files for a moment. A few
// short retries ride over that; a lasting refusal (read-only file) still fails, within
// about 150 ms.
bool Replace(const std::wstring& temp, const std::wstring& path) {
    for (DWORD attempt = 1;; ++attempt) {
        if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        if (attempt == 5 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) return false;
        Sleep(attempt * 15);
    }
}

} // namespace

FileResult ReadFileBytes(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    // Shared for delete too, so that a save replacing the file meanwhile is not refused
    // with a sharing violation.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failure("open", GetLastError());
    std::string data;
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            return Failure("read", error);
        }
        if (got == 0) break;
        data.append(buffer, got);
    }
    CloseHandle(file);
    bytes = std::move(data);
    return Success();
}

FileResult WriteFileAtomic(const std::wstring& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};

    // A unique name per attempt: two saves never share a temporary file, and a file
    // left behind by a crashed run is skipped rather than reused.
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".tmp";
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return Failure("open", GetLastError());

    FileResult result = Success();
    if (!WriteAll(file, bytes)) result = Failure("write", GetLastError());
    else if (!FlushFileBuffers(file)) result = Failure("flush", GetLastError());
    CloseHandle(file);
    if (result.ok && !Replace(temp, path)) result = Failure("replace", GetLastError());
    if (!result.ok) DeleteFileW(temp.c_str());
    return result;
}

} // namespace Core
