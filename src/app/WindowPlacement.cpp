/*
 * Pure rectangle rules for the main window's size and place, in whole pixels. OuterSize and
 * MinTrackSize scale the 96-DPI client area and add the current frame. UseSavedPosition tests a
 * saved spot against every monitor's work area. StartRect and RectForDpiChange both fall back on
 * FitToWorkArea's clamping.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace Placement {

namespace {

// Rounds to the nearest pixel: 936 at scale 1.25 gives exactly 1170.
int Scaled(int length, float scale) { return static_cast<int>(std::lround(static_cast<double>(length) * scale)); }

} // namespace

Size OuterSize(Size frame96, Size frameNow, float scale) {
    // Example: a 96-DPI frame of 16 x 39 leaves a 920 x 640 client, which becomes 1380 x 960 at
    // scale 1.5, before the current frame is added.
    const int clientWidth = kOuterWidth96 - frame96.width;
    const int clientHeight = kOuterHeight96 - frame96.height;
    return {Scaled(clientWidth, scale) + frameNow.width, Scaled(clientHeight, scale) + frameNow.height};
}

Size MinTrackSize(Size frame96, Size frameNow, float scale, Rect work) {
    Size min{Scaled(kMinOuterWidth96 - frame96.width, scale) + frameNow.width,
             Scaled(kMinOuterHeight96 - frame96.height, scale) + frameNow.height};
    // A width of zero or less leaves the minimum unlimited.
    if (work.Width() > 0) min.width = std::min(min.width, work.Width());
    if (work.Height() > 0) min.height = std::min(min.height, work.Height());
    return min;
}

bool UseSavedPosition(int x, int y, Size size, const std::vector<Monitor>& monitors) {
    if (x == kSystemPlaced && y == kSystemPlaced) return false;
    // In 64 bits: far-away values must not overflow the window's right or bottom edge.
    const long long left = x, top = y, right = left + size.width, bottom = top + size.height;
    return std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) {
        // At 144 DPI the square is 72 pixels; std::max keeps it at least 1.
        const long long grab = std::max(1, Scaled(kGrabSide96, static_cast<float>(m.dpi) / 96.0f));
        // The part of the window on this work area must reach up to the window's top edge.
        if (top < m.work.top || top >= m.work.bottom) return false;
        const long long width = std::min<long long>(right, m.work.right) - std::max<long long>(left, m.work.left);
        const long long height = std::min<long long>(bottom, m.work.bottom) - top;
        return width >= grab && height >= grab;
    });
}

Rect StartRect(Rect window, Rect work, bool savedPosition) {
    const bool fits = window.Width() <= work.Width() && window.Height() <= work.Height();
    if (savedPosition && fits) return window;
    return FitToWorkArea(window, work);
}

Rect RectForDpiChange(Rect suggested, Rect work, bool inSizeMove) {
    return inSizeMove ? suggested : FitToWorkArea(suggested, work);
}

Rect FitToWorkArea(Rect window, Rect work) {
    if (work.Width() <= 0 || work.Height() <= 0) return window;
    const int width = std::min(window.Width(), work.Width());
    const int height = std::min(window.Height(), work.Height());
    // Because width is at most work.Width(), the bounds stay ordered. A 300-pixel window at left
    // 1800 on a 0..1920 work area ends at 1620.
    const int left = std::clamp(window.left, work.left, work.right - width);
    const int top = std::clamp(window.top, work.top, work.bottom - height);
    return {left, top, left + width, top + height};
}

bool ShouldRecordPosition(bool minimised, int x, int y) { return !minimised && x > -32000 && y > -32000; }

} // namespace Placement
