#pragma once
// Palette, font roles, the theme and the small widgets every page shares.
#include "ui/ImGuiCompat.h"
#include "ui/Scale.h"

namespace Ui {

inline constexpr ImVec4 ColText{0.902f, 0.914f, 0.937f, 1.0f};
inline constexpr ImVec4 ColTextDim{0.604f, 0.639f, 0.698f, 1.0f};
inline constexpr ImVec4 ColAccent{0.227f, 0.549f, 1.0f, 1.0f};
inline constexpr ImVec4 ColGreen{0.0f, 0.878f, 0.643f, 1.0f};
inline constexpr ImVec4 ColAmber{1.0f, 0.706f, 0.196f, 1.0f};
inline constexpr ImVec4 ColRed{1.0f, 0.42f, 0.42f, 1.0f};
inline constexpr ImVec4 ColBgTopBar{0.051f, 0.059f, 0.078f, 1.0f};
inline constexpr ImVec4 ColBgSidebar{0.074f, 0.082f, 0.11f, 1.0f};
inline constexpr ImVec4 ColBgDeep{0.059f, 0.067f, 0.09f, 1.0f};
inline constexpr ImVec4 ColBgWindow{0.09f, 0.102f, 0.137f, 1.0f};
inline constexpr ImVec4 ColBgCard{0.11f, 0.122f, 0.165f, 1.0f};
inline constexpr ImVec4 ColBgRaised{0.135f, 0.15f, 0.204f, 1.0f};
inline constexpr ImVec4 ColBorder{0.18f, 0.2f, 0.268f, 1.0f};

// The edge of every control (check and radio boxes, fields, slider tracks, combos, plain
// buttons): the frame fill is within a few percent of the card's, so the edge is what
// shows the control; it keeps 3:1 against the card and the raised card (WCAG non-text
// contrast). Cards and separators keep ColBorder.
inline constexpr ImVec4 ColControlEdge{0.40f, 0.44f, 0.54f, 1.0f};
// The dark label for light fills (green, amber, red, accent): near-black in the blue of the
// backgrounds, dark enough for 4.5:1 even on the pressed, darker accent.
inline constexpr ImVec4 ColTextOnBright{0.02f, 0.024f, 0.035f, 1.0f};
// Alpha of the quiet texts drawn over the backgrounds (the sidebar's version, the history
// graph's axis labels): low enough to step back, high enough for 4.5:1 on every card.
inline constexpr float kQuietTextAlpha = 0.85f;

constexpr ImVec4 WithAlpha(ImVec4 c, float a) { return {c.x, c.y, c.z, a}; }

// Font roles: the index of each font in the atlas. A role whose file could not be
// loaded is mapped to a font that was (see Font()).
enum FontRole { FontBody = 0, FontHeading = 1, FontSmall = 2, FontDisplay = 3, FontRoleCount = 4 };
// Pixel size of each role at 96 DPI; the atlas is built at these times the DPI scale.
inline constexpr float kFontSizes[FontRoleCount] = {15.0f, 18.0f, 13.0f, 34.0f};
// A role's pixel size at a DPI scale (whole pixels, so glyphs stay crisp, halves rounded
// down; exact at 1).
float FontSizeFor(FontRole role, float scale);

// The font that serves a role in the current context; never null once fonts are built.
ImFont* Font(FontRole role);
// Records which atlas font serves each role (called after the atlas is built).
void SetRoleFonts(ImFont* const (&fonts)[FontRoleCount]);

// Glyph ranges of every font: Latin-1, en/em dash, the circles. Lives as long as the atlas.
const ImWchar* GlyphRanges();
ImFontConfig FontConfig();

// Sets the whole style: a fresh default style, the theme's values and colours, then
// ScaleAllSizes(scale). Calling it again replaces the style instead of compounding.
void ApplyTheme(float scale = 1.0f);

void SectionHeader(const char* text);
bool BeginCard(const char* id, const ImVec2& size);
// Closes a card opened with BeginCard: EndChild, then its two style values and colour.
void EndCard();
// One line of FontSmall text in a colour.
void SmallText(const ImVec4& colour, const char* text);
bool ColoredButton(const char* label, const ImVec2& size, const ImVec4& colour);
void StatTile(const char* id, const char* label, const char* valueText, const ImVec4& valueColour,
              const ImVec2& size);

// A millisecond value from a float slider, rounded to the microseconds it shows ("%.3f"):
// the float's own binary noise (0.667f is 0.6670000553131104) never reaches the files.
double MsFromSlider(float value);

// WCAG contrast ratio of two opaque colours (1 to 21; alpha is ignored).
float ContrastRatio(const ImVec4& a, const ImVec4& b);
// The label colour for a fill: ColText or ColTextOnBright, whichever contrasts more.
ImVec4 LabelOn(const ImVec4& fill);

// The keyboard focus ring, drawn inside the rectangle, when the last item has the keyboard
// focus (for items that draw themselves, such as the sidebar entries).
void FocusRing(const ImVec2& min, const ImVec2& max);
// A text that opens something: underlined while hovered or focused, activated by a click,
// Enter or Space. True when activated.
bool Link(const char* text, const ImVec4& colour);

// The button colours derived from a base colour: hovered x1.15, active x0.85 (capped at 1).
ImVec4 Brighten(const ImVec4& c, float factor);

} // namespace Ui
