#include "core/power/PowerSource.h"

namespace Core {

// The native build has no power source to watch; it behaves like a desktop on mains.
PowerState ReadPowerState() {
    return PowerState::Mains;
}

} // namespace Core
