/*
 * Builds the style and the small widgets every page shares. ApplyTheme starts from a fresh default
 * style, sets spacing and colours, scales the sizes last and then swaps the whole style in, so
 * calling it again replaces the style rather than stacking. Font looks up a file-local table that
 * SetRoleFonts fills once the atlas exists, and until then it falls back to a font the context
 * already has. Each widget pushes style values around a library call and pops the same count,
 * except BeginCard, which leaves two values and one colour for EndCard to pop.
 */
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace Ui {

namespace {
// One entry per FontRole; a null entry means the role has not been recorded and Font falls back.
ImFont* roleFonts[FontRoleCount] = {};
// Pairs of first and last code point closed by a 0, the form the atlas reads; being static, the
// pointer GlyphRanges hands out stays valid as long as the atlas needs it.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x25CB, 0x25CF, 0};
} // namespace

// Only a null entry triggers the fallback, and with an empty atlas it uses the context's current
// font.
ImFont* Font(FontRole role) {
    ImFont* f = roleFonts[role];
    if (f != nullptr) return f;
    // Roles not set up yet (a bare context in a test) fall back to the default font.
    return ImGui::GetIO().Fonts->Fonts.empty() ? ImGui::GetFont() : ImGui::GetIO().Fonts->Fonts[0];
}

// Copies all entries, so passing a null pointer for a role returns that role to the fallback.
void SetRoleFonts(ImFont* const (&fonts)[FontRoleCount]) {
    for (int i = 0; i < FontRoleCount; ++i) roleFonts[i] = fonts[i];
}

const ImWchar* GlyphRanges() { return kRanges; }

// Oversampling 2 on both axes; MergeMode false makes each font added with this config a separate
// font instead of merging into the previous one.
ImFontConfig FontConfig() {
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 2;
    cfg.MergeMode = false;
    return cfg;
}

// Rounds to three decimals: 0.667f times 1000 is 667.0000553, which rounds to 667 and gives
// exactly the double 0.667.
double MsFromSlider(float value) { return std::round(static_cast<double>(value) * 1000.0) / 1000.0; }

// Only the upper end is clamped and alpha is kept; a factor below 1 darkens, as ColoredButton uses
// for the pressed colour.
ImVec4 Brighten(const ImVec4& c, float factor) {
    return {std::min(c.x * factor, 1.0f), std::min(c.y * factor, 1.0f), std::min(c.z * factor, 1.0f), c.w};
}

namespace {
// sRGB channel to linear light, with the linear segment below 0.04045.
float Channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// Relative luminance from the linear channels with the 0.2126, 0.7152 and 0.0722 weights.
float Luminance(const ImVec4& c) { return 0.2126f * Channel(c.x) + 0.7152f * Channel(c.y) + 0.0722f * Channel(c.z); }
} // namespace

// Taking max over min makes the ratio at least 1 in either argument order: white on black gives
// 1.05 / 0.05 = 21.
float ContrastRatio(const ImVec4& a, const ImVec4& b) {
    const float la = Luminance(a);
    const float lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

ImVec4 LabelOn(const ImVec4& fill) {
    return ContrastRatio(ColTextOnBright, fill) > ContrastRatio(ColText, fill) ? ColTextOnBright : ColText;
}

// Body (15) at scale 1.25 gives ceil(18.25) = 19, but at 1.5 it gives ceil(22.0) = 22, not 23.
float FontSizeFor(FontRole role, float scale) {
    const float base = kFontSizes[role];
    // Halves round down: a font a fraction larger than the lengths around it would make
    // rows that just fit at 100 % overflow when scaled.
    return scale == 1.0f ? base : std::ceil(base * scale - 0.5f);
}

void ApplyTheme(float scale) {
    ImGuiStyle s; // the library's defaults; nothing of an earlier scaling survives
    s.WindowPadding = {16, 14};
    s.WindowRounding = 0;
    s.WindowBorderSize = 0;
    s.ChildRounding = 8;
    s.ChildBorderSize = 1;
    s.PopupRounding = 6;
    s.FramePadding = {10, 7};
    s.FrameRounding = 5;
    s.FrameBorderSize = 1; // every control shows its edge (ColControlEdge)
    s.ItemSpacing = {9, 8};
    s.ItemInnerSpacing = {7, 5};
    s.IndentSpacing = 18;
    s.ScrollbarSize = 8;
    s.ScrollbarRounding = 4;
    s.GrabMinSize = 8;
    s.GrabRounding = 5;
    s.TabRounding = 6;
    s.TabBarBorderSize = 0;

    ImVec4* c = s.Colors;
    c[ImGuiCol_Text] = ColText;
    c[ImGuiCol_TextDisabled] = ColTextDim;
    c[ImGuiCol_WindowBg] = ColBgWindow;
    c[ImGuiCol_ChildBg] = ColBgCard;
    c[ImGuiCol_PopupBg] = {0.09f, 0.102f, 0.137f, 0.98f};
    c[ImGuiCol_Border] = ColControlEdge; // cards push ColBorder for their own outline
    c[ImGuiCol_BorderShadow] = {0, 0, 0, 0};
    c[ImGuiCol_FrameBg] = {0.12f, 0.135f, 0.18f, 1};
    c[ImGuiCol_FrameBgHovered] = {0.17f, 0.19f, 0.255f, 1};
    c[ImGuiCol_FrameBgActive] = {0.14f, 0.158f, 0.212f, 1};
    c[ImGuiCol_TitleBg] = ColBgDeep;
    c[ImGuiCol_TitleBgActive] = ColBgDeep;
    c[ImGuiCol_TitleBgCollapsed] = ColBgDeep;
    c[ImGuiCol_MenuBarBg] = ColBgDeep;
    c[ImGuiCol_ScrollbarBg] = {0.02f, 0.02f, 0.02f, 0};
    c[ImGuiCol_ScrollbarGrab] = {0.22f, 0.24f, 0.32f, 1};
    c[ImGuiCol_ScrollbarGrabHovered] = {0.3f, 0.33f, 0.44f, 1};
    c[ImGuiCol_ScrollbarGrabActive] = ColAccent;
    c[ImGuiCol_CheckMark] = ColAccent;
    c[ImGuiCol_SliderGrab] = ColAccent;
    c[ImGuiCol_SliderGrabActive] = {0.2724f, 0.6588f, 1.0f, 1};
    c[ImGuiCol_Button] = {0.16f, 0.18f, 0.24f, 1};
    c[ImGuiCol_ButtonHovered] = {0.22f, 0.25f, 0.33f, 1};
    c[ImGuiCol_ButtonActive] = ColAccent;
    c[ImGuiCol_Header] = WithAlpha(ColAccent, 0.22f);
    c[ImGuiCol_HeaderHovered] = WithAlpha(ColAccent, 0.38f);
    c[ImGuiCol_HeaderActive] = WithAlpha(ColAccent, 0.55f);
    c[ImGuiCol_Separator] = {0.2f, 0.22f, 0.3f, 1};
    c[ImGuiCol_SeparatorHovered] = ColAccent;
    c[ImGuiCol_SeparatorActive] = ColAccent;
    c[ImGuiCol_ResizeGrip] = WithAlpha(ColAccent, 0.2f);
    c[ImGuiCol_ResizeGripHovered] = WithAlpha(ColAccent, 0.5f);
    c[ImGuiCol_ResizeGripActive] = WithAlpha(ColAccent, 0.9f);
    c[ImGuiCol_TabHovered] = WithAlpha(ColAccent, 0.35f);
    c[ImGuiCol_Tab] = {0.1f, 0.11f, 0.15f, 1};
    c[Compat::ColTabSelected] = WithAlpha(ColAccent, 0.25f);
    if constexpr (Compat::HasTabOverline) c[Compat::ColTabSelectedOverline] = ColAccent;
    c[Compat::ColTabDimmed] = {0.08f, 0.09f, 0.12f, 1};
    c[Compat::ColTabDimmedSelected] = {0.12f, 0.13f, 0.18f, 1};
    c[ImGuiCol_PlotLines] = ColAccent;
    c[ImGuiCol_PlotLinesHovered] = ColGreen;
    c[ImGuiCol_PlotHistogram] = ColAccent;
    c[ImGuiCol_PlotHistogramHovered] = ColAmber;
    c[ImGuiCol_TableHeaderBg] = {0.09f, 0.1f, 0.14f, 1};
    c[ImGuiCol_TableBorderStrong] = {0.207f, 0.23f, 0.3082f, 1};
    c[ImGuiCol_TableBorderLight] = ColBorder;
    c[ImGuiCol_TableRowBg] = {0, 0, 0, 0};
    c[ImGuiCol_TableRowBgAlt] = WithAlpha(ColBgCard, 0.45f);
    c[Compat::ColNavCursor] = ColAccent;
    // Only sizes are scaled, never colours; the style is assigned last, so the context never holds
    // a half-built style.
    if (scale != 1.0f) s.ScaleAllSizes(scale);
    ImGui::GetStyle() = s;
}

// The line is drawn at the cursor and takes no layout space, so the Dummy adds the gap below it.
void SectionHeader(const char* text) {
    ImGui::PushFont(Font(FontSmall));
    ImGui::TextColored(ColTextDim, "%s", text);
    ImGui::PopFont();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    ImGui::GetWindowDrawList()->AddLine(p, {p.x + w, p.y}, ImGui::GetColorU32(WithAlpha(ColBorder, 0.9f)), 1.0f);
    ImGui::Dummy({0, Px(5.0f)});
}

// EndCard must be called even when this returns false, because the library requires EndChild after
// every BeginChild.
bool BeginCard(const char* id, const ImVec2& size) {
    // The caller closes with EndChild, then pops two style values and one colour.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ColBgCard);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, Px(8.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, Px({14, 12}));
    // The outline is drawn by BeginChild: only it takes the quieter card border.
    ImGui::PushStyleColor(ImGuiCol_Border, ColBorder);
    const bool visible =
        ImGui::BeginChild(id, size, ImGuiChildFlags_Borders | Compat::ChildNavFlattened, Compat::WindowNavFlattened);
    ImGui::PopStyleColor();
    return visible;
}

// Pops what BeginCard left pushed, so every BeginCard needs exactly one EndCard.
void EndCard() {
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

void SmallText(const ImVec4& colour, const char* text) {
    ImGui::PushFont(Font(FontSmall));
    ImGui::TextColored(colour, "%s", text);
    ImGui::PopFont();
}

// Five colours are pushed and popped together: hovered is 15 % brighter, pressed is 15 % darker,
// and the label comes from LabelOn.
bool ColoredButton(const char* label, const ImVec2& size, const ImVec4& colour) {
    ImGui::PushStyleColor(ImGuiCol_Button, colour);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Brighten(colour, 1.15f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, Brighten(colour, 0.85f));
    // The fill is the control's edge: no outline around it.
    ImGui::PushStyleColor(ImGuiCol_Border, colour);
    ImGui::PushStyleColor(ImGuiCol_Text, LabelOn(colour));
    const bool pressed = ImGui::Button(label, size);
    ImGui::PopStyleColor(5);
    return pressed;
}

// Draws nothing for mouse focus or when the navigation cursor is hidden, so only keyboard focus
// shows the ring.
void FocusRing(const ImVec2& min, const ImVec2& max) {
    if (!ImGui::IsItemFocused() || !Compat::NavCursorShown()) return;
    // Two pixels wide like the library's own ring, inset so that no clipping cuts it.
    const float inset = Px(2.0f);
    ImGui::GetWindowDrawList()->AddRect({min.x + inset, min.y + inset}, {max.x - inset, max.y - inset},
                                        ImGui::GetColorU32(Compat::ColNavCursor), Px(4.0f), 0, Px(2.0f));
}

// The ID is pushed from the text, so two links with different texts get different IDs, while two
// with the same text in one window share one.
bool Link(const char* text, const ImVec4& colour) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::CalcTextSize(text);
    ImGui::PushID(text);
    // The invisible button handles clicks and keyboard activation, and the text is drawn by hand
    // over the area it reserves.
    const bool pressed = ImGui::InvisibleButton("##link", size);
    ImGui::PopID();
    const ImVec2 max{p.x + size.x, p.y + size.y};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddText(p, ImGui::GetColorU32(colour), text);
    const bool focused = ImGui::IsItemFocused() && Compat::NavCursorShown();
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (ImGui::IsItemHovered() || focused) dl->AddLine({p.x, max.y}, max, ImGui::GetColorU32(colour), 1.0f);
    // This ring sits 3 px outside the text, unlike FocusRing, which is inset.
    if (focused) {
        const float d = Px(3.0f);
        dl->AddRect({p.x - d, p.y - d}, {max.x + d, max.y + d}, ImGui::GetColorU32(Compat::ColNavCursor), Px(4.0f),
                    0, Px(2.0f));
    }
    return pressed;
}

// Same card look as BeginCard, but without the navigation flags, and it closes itself: EndChild
// and the pops run whether or not the child is visible.
void StatTile(const char* id, const char* label, const char* valueText, const ImVec4& valueColour,
              const ImVec2& size) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ColBgCard);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, Px(8.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, Px({12, 10}));
    ImGui::PushStyleColor(ImGuiCol_Border, ColBorder);
    const bool visible = ImGui::BeginChild(id, size, ImGuiChildFlags_Borders, 0);
    ImGui::PopStyleColor();
    if (visible) {
        ImGui::PushFont(Font(FontSmall));
        ImGui::TextColored(ColTextDim, "%s", label);
        ImGui::PopFont();
        ImGui::Spacing();
        ImGui::PushFont(Font(FontHeading));
        ImGui::TextColored(valueColour, "%s", valueText);
        ImGui::PopFont();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

} // namespace Ui
