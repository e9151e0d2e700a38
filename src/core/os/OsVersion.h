#pragma once
#include <string>

namespace Core {

// "Windows <major>.<minor>.<build> (x64)" from ntdll's RtlGetVersion (which, unlike
// GetVersionEx, is not capped by the manifest); "Windows 0.0.0 (x64)" when the call is
// missing, which is also what native builds report.
std::string OperatingSystemText();
// The build number RtlGetVersion reports (19045 for Windows 10 22H2); 0 when it cannot be
// read, and in native builds.
unsigned long OsBuildNumber();

} // namespace Core
