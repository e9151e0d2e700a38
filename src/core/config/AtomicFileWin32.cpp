#include "core/config/AtomicFile.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace Core {
namespace {

FileProblem ProblemOf(DWORD error) {
    switch (error) {
    // Only these two mean "not there". An unreachable network folder (a roaming profile
    // at logon) gives ERROR_BAD_NETPATH and the like: the file may well exist.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return FileProblem::NotFound;
    // Backup tools and virus scanners open files without sharing them for a moment.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return FileProblem::Busy;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return FileProblem::Denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileProblem::DiskFull;
    default:
        return FileProblem::Other;
    }
}

FileResult Failure(const char* step, DWORD error) {
    FileResult r;
    r.step = step;
    r.systemError = error;
    r.problem = ProblemOf(error);
    return r;
}

FileResult TooLarge() {
    FileResult r = Failure("size", ERROR_FILE_TOO_LARGE);
    r.problem = FileProblem::TooLarge;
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
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// WRITE_THROUGH: the call returns only once the rename is on the disk.
// Windows refuses to rename over a file that any handle holds open, even one shared for
// delete; virus scanners and indexers open freshly written files for a moment. Within
// waitMs the rename is tried again after short sleeps; with 0 it is tried once, so that a
// save on the interface thread never sleeps (the caller tries again later instead).
// Returns 0 or the error of the last attempt.
DWORD Replace(const std::wstring& temp, const std::wstring& path, unsigned waitMs) {
    const ULONGLONG start = GetTickCount64();
    for (DWORD attempt = 1;; ++attempt) {
        if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            return error;
        if (GetTickCount64() - start + attempt * 15 > waitMs)
            return error;
        Sleep(attempt * 15);
    }
}

FileResult ReadOpenFile(HANDLE file, std::string& data, std::uint64_t maxBytes) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return Failure("size", GetLastError());
    if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes)
        return TooLarge();
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr))
            return Failure("read", GetLastError());
        if (got == 0)
            return Success();
        data.append(buffer, got);
        if (data.size() > maxBytes)
            return TooLarge(); // it grew while being read
    }
}

} // namespace

FileResult ReadFileBytes(const std::wstring& path, std::string& bytes, std::uint64_t maxBytes) {
    bytes.clear();
    // Shared for delete too, so that a save replacing the file meanwhile is not refused
    // with a sharing violation.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Failure("open", GetLastError());
    std::string data;
    const FileResult result = ReadOpenFile(file, data, maxBytes);
    CloseHandle(file);
    if (result.ok)
        bytes = std::move(data);
    return result;
}

FileResult WriteFileAtomic(const std::wstring& path, std::string_view bytes, unsigned waitMs) {
    static std::atomic<unsigned> counter{0};

    // A unique name per attempt: two saves never share a temporary file, and a file
    // left behind by a crashed run is skipped rather than reused.
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = TemporaryNameFor(path, GetCurrentProcessId(), ++counter);
        file =
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return Failure("open", GetLastError());

    FileResult result = Success();
    if (!WriteAll(file, bytes))
        result = Failure("write", GetLastError());
    else if (!FlushFileBuffers(file))
        result = Failure("flush", GetLastError());
    CloseHandle(file);
    if (result.ok) {
        const DWORD error = Replace(temp, path, waitMs);
        if (error != 0)
            result = Failure("replace", error);
    }
    if (!result.ok)
        DeleteFileW(temp.c_str());
    return result;
}

FileResult MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Success();
    return Failure("replace", GetLastError());
}

int RemoveLeftoverTemporaries(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    WIN32_FIND_DATAW found{};
    // The pattern only narrows the listing: wildcards also match 8.3 short names, so each
    // long name is checked again before anything is deleted.
    const HANDLE search = FindFirstFileW((folder + L"\\" + name + L".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int removed = 0;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        if (!IsLeftoverTemporary(name, found.cFileName))
            continue;
        // A temporary still open in a live save is not shared for delete: that one stays.
        if (DeleteFileW((folder + L"\\" + found.cFileName).c_str()))
            ++removed;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

} // namespace Core
