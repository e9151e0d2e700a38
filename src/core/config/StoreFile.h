#pragma once
// The file side of one store (config.json, profiles.json), so that nothing the user saved
// is lost:
//   - the start-up read waits about two seconds while another program holds the file
//     (a backup tool or virus scanner at logon) and refuses files over 1 MiB unread;
//   - a file that could not be read is never replaced: each save first tries to read it
//     again, and once it can, keeps it as "<name>.bad" before replacing it;
//   - a file that was read but rejected is kept as "<name>.bad" by the first save; that
//     copy is tried once, and saves go on whether it worked or not;
//   - saves are atomic (AtomicFile.h) and, unless asked to, never sleep: a save on the
//     interface thread costs one attempt, and what went wrong is kept for the controller
//     to report and to try again later.
//
// Threads: not locked itself; each store calls it under the store's own lock.
#include "core/config/AtomicFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace Core {

// How long a save may wait for a file held by another program. Only the last save of a
// run waits (the frame is gone by then); every other save is tried once.
enum class SaveWait { No, Briefly };

class StoreFile {
public:
    using Reader =
        std::function<FileResult(const std::wstring& path, std::string& bytes, std::uint64_t maxBytes)>;

    static constexpr std::uint64_t kMaxBytes = 1024 * 1024; // larger files are not read
    static constexpr unsigned kBriefWaitMs = 200;           // SaveWait::Briefly

    enum class LoadResult {
        Read,       // `bytes` holds the file; call Reject() when they are not usable
        Missing,    // no file (in a folder that exists): nothing to protect
        Unreadable, // held, denied, unreachable: saves leave it alone until they can read it
        TooLarge,   // not read; the first save moves it aside as .bad
    };

    explicit StoreFile(std::wstring fileName) : name(std::move(fileName)) {}

    // Seams: how the file is read (fakes in tests), and how long a start-up read waits
    // while the file is held by another program (milliseconds).
    Reader read = ReadFileBytes;
    unsigned busyWaitMs = 2000;

    // Start-up: creates the folder's last level, removes temporaries that a killed save
    // left, then reads folder\name.
    LoadResult Load(const std::wstring& folder, std::string& bytes);
    // The bytes Load returned are not a usable document.
    void Reject() { guard = Guard::KeepAsBad; }

    // Writes `text` as folder\name. False when nothing was written; FailureReason() says why.
    bool Save(const std::wstring& folder, std::string_view text, SaveWait wait);

    // Why the last save wrote nothing, in a few words for the user; empty after a save
    // that wrote the file.
    const std::string& FailureReason() const { return failure; }
    // A problem to tell the user once although the save went on (the .bad copy could
    // not be made); empty when there is none. Cleared by taking it.
    std::string TakeNote() { return std::exchange(note, std::string()); }

private:
    enum class Guard {
        None,      // the file may be replaced
        KeepAsBad, // read (or too large) and rejected: keep it as .bad, one try
        Unread,    // never read this run: never replace it unread
    };
    bool KeepBeforeReplacing(const std::wstring& path);

    std::wstring name;
    Guard guard = Guard::None;
    std::string failure;
    std::string note;
};

} // namespace Core
