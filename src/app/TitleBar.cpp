/*
 * Maps a Windows build number to the DWM dark-mode attribute IDs to try, in order.
 */
#include "app/TitleBar.h"

namespace TitleBar {

namespace {
constexpr unsigned long kDarkMode = 20;       // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr unsigned long kDarkModeBefore2004 = 19;
constexpr unsigned long kFirstBuild2004 = 19041;
constexpr unsigned long kFirstBuild1809 = 17763;
} // namespace

std::vector<unsigned long> DarkModeAttributes(unsigned long build) {
    // Build 0 gets both IDs, 20 first; build 18362, for example, gets only 19.
    if (build == 0) return {kDarkMode, kDarkModeBefore2004};
    if (build >= kFirstBuild2004) return {kDarkMode};
    if (build >= kFirstBuild1809) return {kDarkModeBefore2004};
    return {};
}

} // namespace TitleBar
