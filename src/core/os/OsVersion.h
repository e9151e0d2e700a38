#pragma once
#include <string>

namespace Core {

// "Windows <major>.<minor>.<build> (x64)" from ntdll's RtlGetVersion (which, unlike
// GetVersionEx, is not capped by the manifest); "Windows 0.0.0 (x64)" when the call is
// missing, which is also what native builds report.
std::string OperatingSystemText();

} // namespace Core
