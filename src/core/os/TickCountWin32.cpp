/*
 * Windows millisecond tick count from GetTickCount64, a 64-bit count that does not wrap as
 * GetTickCount's does.
 */
#include "core/os/TickCount.h"

#include <windows.h>

namespace Core {

std::uint64_t TickCountMs() { return GetTickCount64(); }

} // namespace Core
