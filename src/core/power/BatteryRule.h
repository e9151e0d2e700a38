#pragma once
// The option "give the resolution back on battery": a finer timer costs power, so while
// the machine runs on battery the request is withdrawn, and it is made again on mains.
//
// Pure state machine, no system calls: the controller asks it on WM_POWERBROADCAST
// (PBT_APMPOWERSTATUSCHANGE) and once per frame, and carries out the action itself:
// Release -> TimerResolution::Release() without touching lastResolutionMs (the value to
// come back to); Reapply -> Set(MsToUnits(lastResolutionMs)) when it lies strictly between
// 0 and 15 ms. An unknown power source counts as mains: a desktop reports it that way.
#include "core/power/PowerSource.h"

namespace Core {

enum class BatteryAction { None, Release, Reapply };

class BatteryRule {
public:
    // enabled: the option; power: the state now; requestHeld: Quorvane holds a request.
    // Release when the option is on, the machine is on battery, a request is held, and
    // this is news: the first look, a change to battery, or the option just switched on.
    // Reapply when the rule released the request and the machine is back on mains or the
    // option was switched off. None otherwise.
    BatteryAction Update(bool enabled, PowerState power, bool requestHeld);

    // True while the rule holds the request back: the controller then records a new
    // resolution (by hand or from Gaming Mode) in lastResolutionMs without requesting it,
    // so that mains power brings back the latest choice. A request made anyway (the tray's
    // quick commands) stands until the next change to battery.
    bool HoldsBack() const { return released; }

private:
    bool released = false;
    bool seen = false; // at least one Update
    bool lastEnabled = false;
    bool lastOnBattery = false;
};

} // namespace Core
