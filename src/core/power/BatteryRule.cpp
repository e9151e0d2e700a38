/*
 * Decides from each power reading whether to release the timer request, reapply it, or do nothing.
 */
#include "core/power/BatteryRule.h"

namespace Core {

BatteryAction BatteryRule::Update(bool enabled, PowerState power, bool requestHeld) {
    const bool onBattery = power == PowerState::Battery;
    // News means a first call, or a previous call that saw mains or saw the option off.
    const bool news = !seen || !lastOnBattery || !lastEnabled;
    seen = true;
    lastEnabled = enabled;
    lastOnBattery = onBattery;

    // While released, only battery with the option on keeps holding back; any other state
    // reapplies once.
    if (released) {
        if (onBattery && enabled)
            return BatteryAction::None;
        released = false;
        return BatteryAction::Reapply;
    }
    if (enabled && onBattery && requestHeld && news) {
        released = true;
        return BatteryAction::Release;
    }
    return BatteryAction::None;
}

} // namespace Core
