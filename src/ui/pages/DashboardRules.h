#pragma once
// What the Dashboard shows, as rules apart from the drawing: the level scale between the
// coarsest and the finest resolution, its colours, and which performance mode is selected.
#include "ui/Theme.h"

#include <cmath>
#include <cstdint>

namespace Ui {

struct PerformanceMode {
    const char* id;
    const char* label;
    const char* valueText;   // fixed text, not computed
    const char* description; // fixed text, not computed
    double resolutionMs;     // negative: give the resolution back to the system
    ImVec4 colour;
};

// Drawn left to right in this order.
inline constexpr PerformanceMode kPerformanceModes[4] = {
    {"##m0", "ULTRA LOW", "0.5 ms", "Esports \xC2\xB7 2000 Hz", 0.5, ColGreen},
    {"##m1", "COMPETITIVE", "1.0 ms", "Gaming \xC2\xB7 1000 Hz", 1.0, ColAccent},
    {"##m2", "BALANCED", "2.0 ms", "Casual \xC2\xB7 500 Hz", 2.0, ColAmber},
    {"##m3", "DEFAULT", "15.6 ms", "System \xC2\xB7 64 Hz", -1.0, ColRed},
};

// Background of the selected mode card (ColBgCard x 1.18).
inline constexpr ImVec4 kSelectedCardBg{0.1298f, 0.144f, 0.1947f, 1.0f};

// Where a resolution in ms lies between the coarsest (0) and the finest (1) resolution the
// system allows (100-ns units), clamped to 0..1. A system that reports one value for both
// has no scale: everything is level 0 rather than a division by zero.
inline float ResolutionLevel(double ms, std::uint32_t coarsestUnits, std::uint32_t finestUnits) {
    const double coarse = coarsestUnits / 10000.0;
    const double fine = finestUnits / 10000.0;
    if (coarse == fine) return 0.0f;
    const double level = (coarse - ms) / (coarse - fine);
    if (!(level > 0.0)) return 0.0f; // also NaN
    return level >= 1.0 ? 1.0f : static_cast<float>(level);
}

// Green above 0.65, amber above 0.3, red otherwise.
inline ImVec4 LevelColour(float level) {
    if (level > 0.65f) return ColGreen;
    if (level > 0.3f) return ColAmber;
    return ColRed;
}

// Whether a mode card is selected. The default card: the query works and this program
// holds nothing. A preset: this program holds a request and the system's current value is
// within 0.08 ms of the preset (a system that rounds 0.5 ms to 0.4883 ms still matches).
inline bool ModeSelected(double modeMs, bool resValid, bool held, std::uint32_t currentUnits) {
    if (!resValid) return false;
    if (modeMs < 0.0) return !held;
    return held && std::fabs(currentUnits / 10000.0 - modeMs) < 0.08;
}

} // namespace Ui
