#pragma once
// Whole-file reads and crash-safe whole-file writes for the settings files.
//
// A write goes to a temporary file beside the target (same folder, so the final rename
// never crosses volumes), is flushed to the disk, and then replaces the target in one
// rename. A crash or a failure at any step leaves the previous target whole; the
// temporary file is removed on failure, and RemoveLeftoverTemporaries removes the ones
// that a killed process could not. Failures are values, never exceptions.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Core {

// Why a file operation failed, in the terms the stores act on.
enum class FileProblem {
    None,
    NotFound, // the file, or a folder on its path, does not exist
    Busy,     // another program holds the file (sharing or lock violation); it may let go
    Denied,   // access refused (permissions, read-only file, a folder in the file's place)
    DiskFull,
    TooLarge, // larger than the reader's limit: nothing was read
    Other,
};

struct FileResult {
    bool ok = false;
    FileProblem problem = FileProblem::None;
    unsigned long systemError = 0; // errno natively, GetLastError() on Windows
    const char* step = "";         // failing step: "open", "size", "read", "write", "flush", "replace"

    bool NotFound() const { return problem == FileProblem::NotFound; }
    explicit operator bool() const { return ok; }
};

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// Reads the whole file as bytes (binary: no line-end translation). A file larger than
// maxBytes is not read (TooLarge). On failure `bytes` is left empty. Opens the file
// shared for reading, writing and deletion, so that it never stands in a save's way.
FileResult ReadFileBytes(const std::wstring& path, std::string& bytes, std::uint64_t maxBytes = kNoSizeLimit);

// Replaces (or creates) `path` with exactly `bytes`. While the target is held by another
// program the final rename is tried again for up to waitMs milliseconds (Windows only:
// elsewhere nothing holds a file against a rename); 0 tries once and never sleeps.
FileResult WriteFileAtomic(const std::wstring& path, std::string_view bytes, unsigned waitMs = 0);

// Moves `from` to `to` in one rename, replacing `to`: keeps a file aside without reading it.
FileResult MoveFileReplacing(const std::wstring& from, const std::wstring& to);

// Removes the temporary files that WriteFileAtomic(path, …) and WriteFileAtomic(path +
// ".bad", …) leave when their process is killed mid-save ("<name>.<pid>-<n>.tmp").
// Returns how many it removed. Call it before the process saves `path` itself.
int RemoveLeftoverTemporaries(const std::wstring& path);

// Whether `entry` (a name in the target's folder) is such a temporary of `targetName`.
bool IsLeftoverTemporary(std::wstring_view targetName, std::wstring_view entry);
// The temporary name of one write attempt: "<target>.<pid>-<n>.tmp".
std::wstring TemporaryNameFor(const std::wstring& target, unsigned long processId, unsigned attempt);

// A few words for the user on what went wrong with `fileName`, e.g. "config.json is in
// use by another program".
std::string DescribeFileProblem(const FileResult& result, const std::string& fileName);

} // namespace Core
