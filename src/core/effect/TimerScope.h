#pragma once
// Whether a timer request reaches other programs on this Windows, stated plainly.
//
// Before Windows 10 version 2004 (build 19041) a request raised the timer for the whole
// system. From 2004 on it raises it only for the process that asked. Windows 11 and
// Server 2022 (build 20348) and later honour requests system-wide again when the DWORD
// GlobalTimerResolutionRequests is 1 under
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\kernel, read at start-up, so only
// after a restart; Windows 10 2004-22H2 ignores that value.
#include "core/effect/SystemFacts.h"

#include <string>

namespace Core {

inline constexpr std::uint32_t kBuildPerProcessTimer = 19041; // Windows 10 version 2004
inline constexpr std::uint32_t kBuildGlobalValue = 20348;     // Server 2022; Windows 11 is 22000
inline constexpr std::uint32_t kBuildWindows11 = 22000;

enum class TimerScope {
    Unknown,            // the version could not be read
    Global,             // every request is system-wide (before version 2004)
    PerProcess,         // only the requesting process gets a finer timer
    GlobalAfterRestart, // the value is set: system-wide once Windows has restarted with it
};

struct TimerScopeVerdict {
    TimerScope scope = TimerScope::Unknown;
    bool requestsGlobal = false;       // Global, or GlobalAfterRestart (as far as can be read)
    bool globalValueHonoured = false;  // this Windows reads GlobalTimerResolutionRequests at all
    bool globalValueWouldHelp = false; // offer to set the value (elevated, restart needed)
    bool globalValueRemovable = false; // the value exists: offer the way back
    bool restartNote = false;          // the value takes effect only after a restart
    bool throttlingMatters = false;    // Windows 11 may ignore a hidden window's request
    std::string productText;           // "Windows 11 (build 22631)"
    std::string scopeText;             // "System-wide", "Per process", ...
    std::string throttlingText;        // the opt-out's state in a few words
    std::string sentence;              // the verdict in one sentence
};

// Pure: the verdict over the facts.
TimerScopeVerdict AssessTimerScope(const SystemFacts& facts);

} // namespace Core
