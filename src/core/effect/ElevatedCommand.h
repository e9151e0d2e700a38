#pragma once
// Setting and removing GlobalTimerResolutionRequests needs administrator rights: the
// program asks Windows to run the system's reg.exe with the "runas" verb, which shows the
// consent prompt. Nothing is changed without that consent, and nothing takes effect before
// Windows restarts.
#include <cstdint>
#include <string>

namespace Core {

struct ElevatedCommand {
    std::wstring file;       // the program to run, a full path when the system folder is known
    std::wstring parameters; // its command line, without the program
    std::wstring verb;       // L"runas": the consent prompt
    // The window the consent prompt belongs to (an HWND). Without one, Windows may show the
    // prompt behind other windows, as a flashing taskbar button.
    void* owner = nullptr;
};

// Pure. enable: `add "HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\kernel"
// /v GlobalTimerResolutionRequests /t REG_DWORD /d 1 /f`; otherwise the way back,
// `delete "<same key>" /v GlobalTimerResolutionRequests /f`. The file is
// systemDirectory\reg.exe (a full path, so no other reg.exe on the search path runs with
// administrator rights); empty when systemDirectory is, and RunElevated then refuses.
ElevatedCommand BuildGlobalTimerCommand(bool enable, const std::wstring& systemDirectory);

// The system folder (GetSystemDirectoryW, e.g. C:\Windows\system32); empty natively.
std::wstring SystemDirectory();

enum class ElevatedOutcome {
    Done,       // ran and exited with 0
    Failed,     // ran and exited with another code
    TimedOut,   // still running after the wait (its end is unknown)
    Cancelled,  // the user declined the consent prompt (ERROR_CANCELLED)
    NotStarted, // Windows could not start it at all (or not Windows)
};

struct ElevatedResult {
    ElevatedOutcome outcome = ElevatedOutcome::NotStarted;
    std::uint32_t exitCode = 0;
    // NotStarted for a reason of the program's own (no thread, a fault), not Windows'.
    std::string failure = {};
};

// Runs the command through ShellExecuteExW (hidden window) and waits up to waitMs for it
// to end. A command without a full path to its program is not started (NotStarted, with
// kNoSystemFolder as the failure). Blocks while the consent prompt is up: call it from a worker or std::async, not
// from a frame.
ElevatedResult RunElevated(const ElevatedCommand& command, std::uint32_t waitMs);
inline constexpr char kNoSystemFolder[] = "The system folder could not be found, so the registry tool was not started";

// Pure: what to tell the user after RunElevated, for the value being set (enable) or removed.
std::string DescribeElevatedResult(const ElevatedResult& result, bool enable);

} // namespace Core
