#include "app/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace Placement {

namespace {

bool Overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int Scaled(int length, float scale) { return static_cast<int>(std::lround(static_cast<double>(length) * scale)); }

} // namespace

Size OuterSize(Size frame96, Size frameNow, float scale) {
    const int clientWidth = kOuterWidth96 - frame96.width;
    const int clientHeight = kOuterHeight96 - frame96.height;
    return {Scaled(clientWidth, scale) + frameNow.width, Scaled(clientHeight, scale) + frameNow.height};
}

Size MinTrackSize(Size frame96, Size frameNow, float scale, Rect work) {
    Size min{Scaled(kMinOuterWidth96 - frame96.width, scale) + frameNow.width,
             Scaled(kMinOuterHeight96 - frame96.height, scale) + frameNow.height};
    if (work.Width() > 0) min.width = std::min(min.width, work.Width());
    if (work.Height() > 0) min.height = std::min(min.height, work.Height());
    return min;
}

bool UseSavedPosition(int x, int y, Size size, const std::vector<Monitor>& monitors) {
    if (x < 0 || y < 0) return false;
    // Far-away values must not overflow the rectangle's right or bottom edge.
    const long long right = static_cast<long long>(x) + size.width;
    const long long bottom = static_cast<long long>(y) + size.height;
    const Rect window{x, y, static_cast<int>(std::min<long long>(right, 0x7fffffff)),
                      static_cast<int>(std::min<long long>(bottom, 0x7fffffff))};
    return std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) { return Overlaps(window, m.area); });
}

Rect FitToWorkArea(Rect window, Rect work) {
    if (work.Width() <= 0 || work.Height() <= 0) return window;
    const int width = std::min(window.Width(), work.Width());
    const int height = std::min(window.Height(), work.Height());
    const int left = std::clamp(window.left, work.left, work.right - width);
    const int top = std::clamp(window.top, work.top, work.bottom - height);
    return {left, top, left + width, top + height};
}

bool ShouldRecordPosition(bool minimised, int x, int y) { return !minimised && x > -32000 && y > -32000; }

} // namespace Placement
