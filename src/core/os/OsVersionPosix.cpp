/*
 * The native build reports version 0.0.0 and build 0, the same as a failed Windows lookup.
 */
#include "core/os/OsVersion.h"

namespace Core {

std::string OperatingSystemText() { return "Windows 0.0.0 (x64)"; }

unsigned long OsBuildNumber() { return 0; }

} // namespace Core
