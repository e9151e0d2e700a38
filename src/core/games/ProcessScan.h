#pragma once
// The process scan: is an executable named in a profile running? Called on the game
// monitor's worker thread only; keeps no state between calls.
#include "core/games/GameProfile.h"

#include <functional>
#include <string>
#include <vector>

namespace Core {

// Fills `names` with the executable file names (no folder) of the running processes, in
// the order the system's process snapshot yields them. False when no snapshot could be
// taken or it had no first entry. Windows: a Tool Help snapshot. Natively there is no
// snapshot: it always reports false, so the native scan never finds a game.
bool ListProcessNames(std::vector<std::wstring>& names);

using ProcessNameLister = std::function<bool(std::vector<std::wstring>&)>;

// True with `out` a copy of the matching profile (its stored `process`, not the running
// process's spelling); false with `out` untouched. An empty list asks the lister nothing.
bool ScanProcessesWith(const ProcessNameLister& listNames, const std::vector<GameProfile>& profiles,
                       GameProfile& out);

// ScanProcessesWith over the system's process list.
bool ScanProcesses(const std::vector<GameProfile>& profiles, GameProfile& out);

} // namespace Core
