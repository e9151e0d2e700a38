#pragma once
#include <cstdint>

namespace Core {

// Which tests a game-monitor cycle runs. The values are stored as numbers; any other
// value runs neither test.
enum class DetectionMode : std::uint32_t {
    ProcessOnly = 0,           // the process scan only
    FullScreenOnly = 1,        // the full-screen test only
    ProcessThenFullScreen = 2, // the scan; the full-screen test when no profile matched
};

// The mode the Gaming Mode settings ask for: the process scan, with the full-screen test
// as a fallback when that option is on.
constexpr DetectionMode DetectionModeFor(bool fullScreenFallback) {
    return fullScreenFallback ? DetectionMode::ProcessThenFullScreen : DetectionMode::ProcessOnly;
}

} // namespace Core
