/*
 * Reads the running Windows version through ntdll's RtlGetVersion, found at run time, and gives
 * either its build number or a formatted text; each call queries again.
 */
#include "core/os/OsVersion.h"

#include <windows.h>

#include <cstdio>

namespace Core {

namespace {

RTL_OSVERSIONINFOW Version() {
    RTL_OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info); // 276 bytes
    using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        if (auto fn = reinterpret_cast<RtlGetVersionFn>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion"))))
            fn(&info); // status not looked at: the record stays zero on failure
    }
    // A record left at zero gives build 0 and the text "Windows 0.0.0 (x64)".
    return info;
}

} // namespace

unsigned long OsBuildNumber() { return Version().dwBuildNumber; }

std::string OperatingSystemText() {
    const RTL_OSVERSIONINFOW info = Version();
    char text[96];
    // 96 bytes is ample: three 10-digit numbers, two dots, the prefix and " (x64)" come to 46
    // characters plus the NUL.
    std::snprintf(text, sizeof text, "Windows %lu.%lu.%lu (%s)", info.dwMajorVersion, info.dwMinorVersion,
                  info.dwBuildNumber, "x64");
    return text;
}

} // namespace Core
