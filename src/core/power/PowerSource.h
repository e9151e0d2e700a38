#pragma once
// Where the machine's power comes from right now.
#include <functional>

namespace Core {

enum class PowerState { Mains, Battery, Unknown };

// Win32: GetSystemPowerStatus's ACLineStatus (0 battery, 1 mains, 255 or a failed call
// unknown). Natively always Mains.
PowerState ReadPowerState();

// The seam the controller polls (ReadPowerState in production, a fake in tests).
using PowerSourceFn = std::function<PowerState()>;

} // namespace Core
