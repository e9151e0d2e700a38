#pragma once
#include <cstdint>

namespace Core {

// Milliseconds since an arbitrary start (GetTickCount64 on Windows); monotonic.
std::uint64_t TickCountMs();

} // namespace Core
