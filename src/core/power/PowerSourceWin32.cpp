#include "core/power/PowerSource.h"

#include <windows.h>

namespace Core {

PowerState ReadPowerState() {
    SYSTEM_POWER_STATUS status{};
    if (!GetSystemPowerStatus(&status))
        return PowerState::Unknown;
    switch (status.ACLineStatus) {
    case 0:
        return PowerState::Battery;
    case 1:
        return PowerState::Mains;
    default:
        return PowerState::Unknown; // 255: desktops without a battery report this too
    }
}

} // namespace Core
