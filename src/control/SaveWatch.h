#pragma once
// What the controller remembers about one store's failed saves: when to try again, and
// whether the user has been told. Main thread only.
#include <cstdint>

struct SaveWatch {
    std::uint64_t retryAtMs = 0; // 0: no failed save seen yet
    bool reported = false;       // the toast for this run of failures was shown
};
