#pragma once
// An elevated copy keeps its own file from being renamed, replaced or deleted while it runs.
// The effect check starts this program's file again; run elevated from a folder the user
// can write to (Downloads), a file swapped in under its name would run elevated, without a
// prompt. A handle without delete or write sharing, held for the whole run, prevents that.
#include <windows.h>

namespace OwnFileHold {

// True when this process runs with an elevated (administrator) token.
bool RunsElevated();

// Opens this executable's file for reading, sharing reading only. The handle (close it, or
// let the process end) or INVALID_HANDLE_VALUE when the file could not be opened.
HANDLE HoldOwnFile();

} // namespace OwnFileHold
