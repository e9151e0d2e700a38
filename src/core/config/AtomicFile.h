#pragma once
// Whole-file reads and crash-safe whole-file writes for the settings files.
//
// A write goes to a temporary file beside the target (same folder, so the final rename
// never crosses volumes), is flushed to the disk, and then replaces the target in one
// rename. A crash or a failure at any step leaves the previous target whole; the
// temporary file is removed on failure. Failures are values, never exceptions.
#include <string>
#include <string_view>

namespace Core {

struct FileResult {
    bool ok = false;
    bool notFound = false;         // the file, or a folder on its path, does not exist
    unsigned long systemError = 0; // errno natively, GetLastError() on Windows
    const char* step = "";         // failing step: "open", "read", "write", "flush", "replace"

    explicit operator bool() const { return ok; }
};

// Reads the whole file as bytes (binary: no line-end translation). On failure `bytes`
// is left empty.
FileResult ReadFileBytes(const std::wstring& path, std::string& bytes);

// Replaces (or creates) `path` with exactly `bytes`.
FileResult WriteFileAtomic(const std::wstring& path, std::string_view bytes);

} // namespace Core
