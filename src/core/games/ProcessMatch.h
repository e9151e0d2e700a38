#pragma once
// Matching running executables against the per-game profiles: the pure half of the
// process scan, without any snapshot.
#include "core/games/GameProfile.h"

#include <string>
#include <string_view>
#include <vector>

namespace Core {

// Lower-cases only the letters A to Z, as towlower does in the runtime's default
// locale; every other unit is kept as it is.
std::wstring FoldAsciiCase(std::wstring_view text);

// The profile that the first name (in snapshot order) matches, or null. Names match when
// equal after FoldAsciiCase: no trimming, no folder handling, no extension added. Among
// profiles naming the same executable the first in list order wins. The pointer points
// into `profiles`.
const GameProfile* MatchProcessNames(const std::vector<GameProfile>& profiles,
                                     const std::vector<std::wstring>& processNames);

} // namespace Core
