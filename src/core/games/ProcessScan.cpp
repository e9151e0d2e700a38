#include "core/games/ProcessScan.h"

#include "core/games/ProcessMatch.h"

namespace Core {

bool ScanProcessesWith(const ProcessNameLister& listNames, const std::vector<GameProfile>& profiles,
                       GameProfile& out) {
    // No profile can match: spare the snapshot, the costly part of a cycle.
    if (profiles.empty()) return false;
    std::vector<std::wstring> names;
    if (!listNames(names)) return false;
    const GameProfile* match = MatchProcessNames(profiles, names);
    if (!match) return false;
    out = *match;
    return true;
}

bool ScanProcesses(const std::vector<GameProfile>& profiles, GameProfile& out) {
    return ScanProcessesWith(ListProcessNames, profiles, out);
}

} // namespace Core
