#pragma once
// What the program can read about how Windows treats timer requests: the version, the
// GlobalTimerResolutionRequests value, and whether this process's exemption from
// timer-resolution throttling took effect.
#include <cstdint>

namespace Core {

// The DWORD GlobalTimerResolutionRequests under
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\kernel.
enum class GlobalValue {
    Absent,     // no such value (the default)
    One,        // 1: requests are to be honoured system-wide (after a restart)
    Other,      // a DWORD other than 1 (0 switches it off)
    Unreadable, // present with another type, or the key could not be read
};

struct SystemFacts {
    std::uint32_t major = 0; // 0: the version could not be read
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    bool server = false; // a server edition (Server 2022 shares Windows 10's major version)
    GlobalValue globalValue = GlobalValue::Absent;
    std::uint32_t globalValueData = 0; // the DWORD when globalValue is One or Other
    bool throttlingOptOut = false;     // TimerResolution::throttlingOptOut of this process
};

// Reads the version (ntdll's RtlGetVersion, which the manifest does not cap) and the
// registry value; throttlingOptOut is passed through, because only the timer binding
// knows it. Natively: version 0.0.0 and an absent value.
SystemFacts ReadSystemFacts(bool throttlingOptOut);

} // namespace Core
