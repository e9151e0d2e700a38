#pragma once
// Where the main window goes and how large it is: pure rules over rectangles, so that
// they are tested with any monitor layout. The Win32 side feeds them the monitors
// (EnumDisplayMonitors), the frame sizes (AdjustWindowRectExForDpi) and the window's DPI.
#include <vector>

namespace Placement {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Monitor {
    Rect area;    // the whole monitor, virtual-screen coordinates (negative left of or
                  // above the primary)
    Rect work;    // without the taskbar and docked bars
    int dpi = 96; // the monitor's own DPI
};

// The saved position that means "the system places the window" (config.json's default).
inline constexpr int kSystemPlaced = -1;
// How much of the window's top edge must lie on a work area for the title bar to be
// grabbed there: a square of this side at 96 DPI, scaled with the monitor's DPI.
inline constexpr int kGrabSide96 = 48;

// The outer size the window had before scaling existed, at 96 DPI.
inline constexpr int kOuterWidth96 = 936;
inline constexpr int kOuterHeight96 = 679;

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// The outer size at a DPI scale: the client area of the 96-DPI window scaled (rounded to
// whole pixels), plus the frame Windows draws at the window's DPI. frame96 and frameNow
// are the frame's extra width and height (outer minus client) at 96 DPI and now. At
// scale 1 with the same frame this is exactly 936 x 679.
Size OuterSize(Size frame96, Size frameNow, float scale);

// The smallest outer size at 96 DPI (the window's minimum track size there).
inline constexpr int kMinOuterWidth96 = 640;
inline constexpr int kMinOuterHeight96 = 480;

// The minimum track size at a DPI scale: the 96-DPI minimum's client area scaled, plus the
// frame at the window's DPI (as OuterSize), but never larger than the work area: Windows
// holds every move and resize of the window to this minimum, and one larger than the
// screen would push the window off it. A work area of no size limits nothing. At scale 1
// with the same frame this is exactly 640 x 480.
Size MinTrackSize(Size frame96, Size frameNow, float scale, Rect work);

// Whether a saved position is used: not kSystemPlaced for both coordinates, and the
// window's rectangle at that position holds, on the work area of some monitor, a grab
// square (kGrabSide96 scaled to that monitor's DPI) along its top edge, where the title
// bar is. Coordinates may be negative: monitors left of or above the primary have them.
// A position that fails (a monitor since unplugged, a hand-edited file, a title bar off
// the top) is left to the system, which always places the window where it can be reached.
bool UseSavedPosition(int x, int y, Size size, const std::vector<Monitor>& monitors);

// The window's rectangle at start-up, once it has its size for the DPI: a saved position
// is kept as it is (it passed UseSavedPosition, and a larger size only grows the window
// to the right and down) unless the window no longer fits its work area; a position the
// system chose is moved into the work area.
Rect StartRect(Rect window, Rect work, bool savedPosition);

// The rectangle the window takes on WM_DPICHANGED. During a move or size loop the user
// holds the window by its title bar: Windows' suggestion keeps the cursor on the same spot
// of it, and is taken unchanged (fitting it would shove the window away from the cursor).
// Outside a drag (the scaling changed, a monitor went) it is moved into the work area.
Rect RectForDpiChange(Rect suggested, Rect work, bool inSizeMove);

// The window moved into a work area: larger than it, it is cut to its size; sticking out,
// it is moved in. A window already inside stays exactly where it is.
Rect FitToWorkArea(Rect window, Rect work);

// Whether a position reported by WM_MOVE is one to remember: not the parking place of a
// minimised window (-32000, -32000), which would reopen the window off every screen.
bool ShouldRecordPosition(bool minimised, int x, int y);

} // namespace Placement
