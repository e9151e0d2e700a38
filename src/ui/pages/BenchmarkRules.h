#pragma once
// What the Benchmark page shows, as rules apart from the drawing: the tile colours and the
// top of the overshoot graph.
#include "ui/Theme.h"

#include <algorithm>
#include <vector>

namespace Ui {

// Green below amberFrom, amber from amberFrom up to redFrom, red from redFrom on.
inline ImVec4 ThresholdColour(double value, double amberFrom, double redFrom) {
    if (value >= redFrom) return ColRed;
    if (value >= amberFrom) return ColAmber;
    return ColGreen;
}

// Mean overshoot of Sleep(1), microseconds.
inline ImVec4 OvershootColour(double meanUs) { return ThresholdColour(meanUs, 100.0, 300.0); }
// Standard deviation of the overshoot, microseconds.
inline ImVec4 JitterColour(double jitterUs) { return ThresholdColour(jitterUs, 80.0, 200.0); }

// Top of the graph's scale in microseconds: a fixed 600, raised to 1.25 x the largest
// sample when that is higher (the bottom is always 0).
inline float OvershootScaleMax(const std::vector<float>& samples) {
    float largest = 0.0f;
    for (float v : samples) largest = std::max(largest, v);
    return std::max(600.0f, 1.25f * largest);
}

} // namespace Ui
