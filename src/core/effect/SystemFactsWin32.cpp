/*
 * Fills SystemFacts from two independent reads: the version through RtlGetVersion, looked up at
 * run time in ntdll, and the GlobalTimerResolutionRequests DWORD from the registry. A failed
 * version read leaves major at 0, which the verdict reports as an unknown version.
 */
#include "core/effect/SystemFacts.h"

#include <windows.h>

namespace Core {

SystemFacts ReadSystemFacts(bool throttlingOptOut) {
    SystemFacts facts;
    facts.throttlingOptOut = throttlingOptOut;

    RTL_OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOEXW*);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        auto fn = reinterpret_cast<RtlGetVersionFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
        // 0 is STATUS_SUCCESS; on failure the version fields and server all stay at their
        // defaults.
        if (fn != nullptr && fn(&info) == 0) {
            facts.major = info.dwMajorVersion;
            facts.minor = info.dwMinorVersion;
            facts.build = info.dwBuildNumber;
            // Any product type other than workstation counts as a server edition.
            facts.server = info.wProductType != VER_NT_WORKSTATION;
        }
    }

    // RRF_RT_REG_DWORD refuses any other type with ERROR_UNSUPPORTED_TYPE. A 64-bit
    // process sees the real key (no WOW64 redirection of HKLM\SYSTEM anyway).
    DWORD data = 0;
    // The size is in and out: it must hold the buffer's size before the call.
    DWORD size = sizeof(data);
    const LSTATUS status =
        RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel",
                     L"GlobalTimerResolutionRequests", RRF_RT_REG_DWORD, nullptr, &data, &size);
    if (status == ERROR_SUCCESS) {
        // A DWORD of 0 becomes Other, with 0 kept in globalValueData.
        facts.globalValue = data == 1 ? GlobalValue::One : GlobalValue::Other;
        facts.globalValueData = data;
    } else if (status == ERROR_FILE_NOT_FOUND) {
        facts.globalValue = GlobalValue::Absent;
    } else {
        facts.globalValue = GlobalValue::Unreadable;
    }
    return facts;
}

} // namespace Core
