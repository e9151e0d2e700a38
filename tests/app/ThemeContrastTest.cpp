// Contrast of the theme, computed from its own colours with the WCAG formula: every text on
// every fill it is drawn on reaches 4.5:1, every control's edge 3:1 against its card.
#include "ui/Theme.h"
#include "ui/pages/DashboardRules.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace Ui;

// WCAG 2 relative luminance and contrast ratio, written out here rather than taken from the
// theme, so that the theme's own label choice is checked against an independent formula.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const ImVec4& c) { return 0.2126 * Linear(c.x) + 0.7152 * Linear(c.y) + 0.0722 * Linear(c.z); }
double Contrast(const ImVec4& a, const ImVec4& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// A colour drawn at its alpha over an opaque background, as the renderer blends it.
ImVec4 Over(const ImVec4& c, const ImVec4& bg) {
    const float a = c.w;
    return {c.x * a + bg.x * (1 - a), c.y * a + bg.y * (1 - a), c.z * a + bg.z * (1 - a), 1.0f};
}

struct Pair {
    const char* what;
    ImVec4 fg;
    ImVec4 bg;
};

class ThemeContrast : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ApplyTheme(1.0f);
    }
    void TearDown() override { ImGui::DestroyContext(); }
    static ImVec4 Slot(ImGuiCol slot) { return ImGui::GetStyle().Colors[slot]; }

    static void ExpectAtLeast(double ratio, const Pair& p) {
        const double c = Contrast(Over(p.fg, p.bg), p.bg);
        EXPECT_GE(c, ratio) << p.what << ": " << c << " : 1";
    }
};

// The surfaces text is drawn on: the panes, cards (plain, hovered, selected) and fields.
const ImVec4 kSurfaces[] = {ColBgTopBar, ColBgSidebar, ColBgWindow, ColBgCard, ColBgRaised, kSelectedCardBg};
const char* const kSurfaceNames[] = {"top bar", "sidebar", "window", "card", "raised card", "selected card"};

TEST_F(ThemeContrast, EveryTextReadsOnEverySurface) {
    const Pair texts[] = {
        {"text", ColText, {}},
        {"dim text", ColTextDim, {}},
        {"style text", Slot(ImGuiCol_Text), {}},
        {"style disabled text", Slot(ImGuiCol_TextDisabled), {}},
        {"green", ColGreen, {}},
        {"amber", ColAmber, {}},
        {"red", ColRed, {}},
        {"accent", ColAccent, {}},
        {"quiet dim text", WithAlpha(ColTextDim, kQuietTextAlpha), {}},
        {"quiet green", WithAlpha(ColGreen, kQuietTextAlpha), {}},
    };
    for (const Pair& t : texts)
        for (std::size_t i = 0; i < std::size(kSurfaces); ++i)
            ExpectAtLeast(4.5, {(std::string(t.what) + " on " + kSurfaceNames[i]).c_str(), t.fg, kSurfaces[i]});
    // Fields: their text and the dim hint on the frame fill in every state.
    for (ImGuiCol frame : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive}) {
        ExpectAtLeast(4.5, {"text in a field", ColText, Slot(frame)});
        ExpectAtLeast(4.5, {"hint in a field", Slot(ImGuiCol_TextDisabled), Slot(frame)});
    }
}

// Every fill a coloured button is drawn with, in its three states, carries the label the
// theme picks for it.
TEST_F(ThemeContrast, ButtonLabelsReadOnEveryFillAndState) {
    const Pair fills[] = {{"green", ColGreen, {}},   {"accent", ColAccent, {}},     {"red", ColRed, {}},
                          {"amber", ColAmber, {}},   {"raised", ColBgRaised, {}},  {"plain", Slot(ImGuiCol_Button), {}}};
    for (const Pair& f : fills) {
        const ImVec4 label = LabelOn(f.fg);
        const struct {
            const char* state;
            ImVec4 fill;
        } states[] = {{"", f.fg}, {" hovered", Brighten(f.fg, 1.15f)}, {" pressed", Brighten(f.fg, 0.85f)}};
        for (const auto& s : states) ExpectAtLeast(4.5, {(std::string(f.what) + s.state).c_str(), label, s.fill});
    }
    // Plain buttons take the style's own colours.
    for (ImGuiCol fill : {ImGuiCol_Button, ImGuiCol_ButtonHovered})
        ExpectAtLeast(4.5, {"plain button", Slot(ImGuiCol_Text), Slot(fill)});
}

TEST_F(ThemeContrast, EveryControlShowsItsEdge) {
    EXPECT_GE(ImGui::GetStyle().FrameBorderSize, 1.0f) << "controls draw their edge";
    for (std::size_t i = 0; i < std::size(kSurfaces); ++i) {
        const std::string on = std::string(" on ") + kSurfaceNames[i];
        ExpectAtLeast(3.0, {("control edge" + on).c_str(), Slot(ImGuiCol_Border), kSurfaces[i]});
        ExpectAtLeast(3.0, {("focus ring" + on).c_str(), Slot(Compat::ColNavCursor), kSurfaces[i]});
    }
    // What sits inside a control: the check mark, the slider's grab and a progress fill.
    for (ImGuiCol mark : {ImGuiCol_CheckMark, ImGuiCol_SliderGrab, ImGuiCol_PlotHistogram})
        ExpectAtLeast(3.0, {"mark in a control", Slot(mark), Slot(ImGuiCol_FrameBg)});
}

TEST_F(ThemeContrast, LabelOnPicksTheColourThatContrastsMore) {
    for (const ImVec4& fill : {ColGreen, ColAccent, ColRed, ColAmber, ColBgRaised, ColBorder}) {
        const ImVec4 other = LabelOn(fill).x == ColText.x ? ColTextOnBright : ColText;
        EXPECT_GE(Contrast(LabelOn(fill), fill), Contrast(other, fill));
    }
    EXPECT_NEAR(ContrastRatio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0f, 1e-4f);
    EXPECT_NEAR(ContrastRatio(ColText, ColBgCard), Contrast(ColText, ColBgCard), 1e-3);
}

} // namespace
