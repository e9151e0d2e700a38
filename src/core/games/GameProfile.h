#pragma once
#include <string>

namespace Core {

// One per-game profile: which executable counts as a game and the timer resolution
// it gets while it runs.
struct GameProfile {
    std::wstring process; // executable file name, no folder, case as entered
    std::wstring name;    // display name, may be empty
    double resMs = 0.0;   // milliseconds
};

} // namespace Core
