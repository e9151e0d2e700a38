#include "core/effect/ElevatedCommand.h"

namespace Core {

// No Windows, no registry and no consent prompt here.
std::wstring SystemDirectory() {
    return {};
}

ElevatedResult RunElevated(const ElevatedCommand&, std::uint32_t) {
    return {};
}

} // namespace Core
