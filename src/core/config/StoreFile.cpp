#include "core/config/StoreFile.h"
#include "core/config/AppData.h"
#include "core/text/TextConvert.h"

#include <chrono>
#include <thread>

namespace Core {

StoreFile::LoadResult StoreFile::Load(const std::wstring& folder, std::string& bytes) {
    guard = Guard::None;
    failure.clear();
    note.clear();
    const bool folderReady = CreateAppDataDirectory(folder);
    const std::wstring path = JoinPath(folder, name);
    RemoveLeftoverTemporaries(path);

    // Start-up only: a program that holds the file without sharing it (backup, virus
    // scan, sync at logon) usually lets go within a moment.
    const auto start = std::chrono::steady_clock::now();
    FileResult result = read(path, bytes, kMaxBytes);
    while (result.problem == FileProblem::Busy &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(busyWaitMs)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        result = read(path, bytes, kMaxBytes);
    }
    if (result.ok)
        return LoadResult::Read;
    bytes.clear();
    if (result.problem == FileProblem::TooLarge) {
        guard = Guard::KeepAsBad;
        return LoadResult::TooLarge;
    }
    // "Not found" in a folder that could not be made means the folder is out of reach (a
    // roaming profile not yet connected), not that the file is absent.
    if (result.NotFound() && folderReady)
        return LoadResult::Missing;
    guard = Guard::Unread;
    return LoadResult::Unreadable;
}

bool StoreFile::Save(const std::wstring& folder, std::string_view text, SaveWait wait) {
    CreateAppDataDirectory(folder);
    const std::wstring path = JoinPath(folder, name);
    if (guard != Guard::None && !KeepBeforeReplacing(path))
        return false;
    const FileResult written = WriteFileAtomic(path, text, wait == SaveWait::Briefly ? kBriefWaitMs : 0);
    if (!written) {
        failure = DescribeFileProblem(written, WideToUtf8(name));
        return false;
    }
    failure.clear();
    return true;
}

// False when the file must stay as it is for now (failure says why).
bool StoreFile::KeepBeforeReplacing(const std::wstring& path) {
    const std::wstring badPath = path + L".bad";
    std::string bytes;
    const FileResult now = read(path, bytes, kMaxBytes);
    if (now.NotFound()) { // nothing left to keep
        guard = Guard::None;
        return true;
    }
    FileResult kept;
    if (now.ok)
        kept = WriteFileAtomic(badPath, bytes);
    else if (now.problem == FileProblem::TooLarge)
        kept = MoveFileReplacing(path, badPath); // never read whole
    else {
        failure = DescribeFileProblem(now, WideToUtf8(name));
        return false;
    }
    if (kept) {
        guard = Guard::None;
        return true;
    }
    const std::string problem = DescribeFileProblem(kept, WideToUtf8(name) + ".bad");
    if (guard == Guard::Unread) {
        // This run never saw what the file holds: it may be the user's whole setup.
        failure = problem;
        return false;
    }
    // A rejected file: its copy was tried once; saves go on, and the user hears of it.
    note = problem;
    guard = Guard::None;
    return true;
}

} // namespace Core
