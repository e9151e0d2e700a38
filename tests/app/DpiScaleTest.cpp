// The length scale of the interface and the theme at a DPI scale: sizes scale once, from
// the theme's 96-DPI values, however often the theme is applied; colours never scale.
#include "ui/Theme.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <vector>

namespace {

// The scale is dpi / 96, e.g. 144 / 96 = 1.5 and 120 / 96 = 1.25.
TEST(DpiScale, ScaleForDpiIsDpiOver96) {
    const struct {
        unsigned int dpi;
        float scale;
    } cases[] = {{96, 1.0f}, {120, 1.25f}, {144, 1.5f}, {192, 2.0f}, {0, 1.0f}}; // 0: no answer
    for (const auto& c : cases) EXPECT_EQ(Ui::ScaleForDpi(c.dpi), c.scale) << c.dpi;
}

// Px multiplies by the current scale: 148 × 1.5 = 222 and 110 × 1.5 = 165.
TEST(DpiScale, PxScalesLengthsAndRejectsImplausibleScales) {
    Ui::SetDpiScale(1.5f);
    EXPECT_EQ(Ui::Px(148.0f), 222.0f);
    EXPECT_EQ(Ui::Px({110, 0}).x, 165.0f);
    EXPECT_EQ(Ui::Px({110, 0}).y, 0.0f) << "0 (automatic) stays 0";
    // The scale was 1.5 before this loop, yet each rejected value, NaN included, leaves it at 1.0
    // rather than at 1.5.
    for (float bad : {0.0f, 0.4f, 9.0f, -2.0f, std::nanf("")}) {
        Ui::SetDpiScale(bad);
        EXPECT_EQ(Ui::DpiScale(), 1.0f) << bad;
    }
    // At 1.0, Px must return its input unchanged, even 0.1, which has no exact binary value.
    Ui::SetDpiScale(1.0f);
    for (float length : {0.1f, 171.5f, 4.5f}) EXPECT_EQ(Ui::Px(length), length) << "exact at 96 DPI";
}

// At 96 DPI the sizes are the theme's own; above it they are whole pixels, e.g. body 15 gives 22
// at 150 % and 19 at 125 %.
TEST(DpiScale, FontSizesAreExactAt96DpiAndWholePixelsAbove) {
    const struct {
        Ui::FontRole role;
        float scale, size;
    } cases[] = {
        {Ui::FontBody, 1.0f, 15.0f},  {Ui::FontSmall, 1.0f, 13.0f},   {Ui::FontDisplay, 1.0f, 34.0f},
        {Ui::FontBody, 1.5f, 22.0f},  {Ui::FontSmall, 1.5f, 19.0f},   {Ui::FontHeading, 1.5f, 27.0f},
        {Ui::FontBody, 1.25f, 19.0f}, {Ui::FontDisplay, 2.0f, 68.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ui::FontSizeFor(c.role, c.scale), c.size) << "role " << c.role << " at " << c.scale;
}

// The style's lengths (all scaled by the theme), in one list.
std::vector<float> Lengths(const ImGuiStyle& s) {
    // Member pointers let one loop read every scalar length, so a length added to the style only
    // needs adding here.
    const float ImGuiStyle::*singles[] = {
        &ImGuiStyle::WindowRounding, &ImGuiStyle::ChildRounding,     &ImGuiStyle::PopupRounding,
        &ImGuiStyle::FrameRounding,  &ImGuiStyle::IndentSpacing,     &ImGuiStyle::ColumnsMinSpacing,
        &ImGuiStyle::ScrollbarSize,  &ImGuiStyle::ScrollbarRounding, &ImGuiStyle::GrabMinSize,
        &ImGuiStyle::GrabRounding,   &ImGuiStyle::LogSliderDeadzone, &ImGuiStyle::TabRounding,
    };
    const ImVec2 ImGuiStyle::*pairs[] = {
        &ImGuiStyle::WindowPadding,        &ImGuiStyle::WindowMinSize,
        &ImGuiStyle::FramePadding,         &ImGuiStyle::ItemSpacing,
        &ImGuiStyle::ItemInnerSpacing,     &ImGuiStyle::CellPadding,
        &ImGuiStyle::TouchExtraPadding,    &ImGuiStyle::SeparatorTextPadding,
        &ImGuiStyle::DisplayWindowPadding, &ImGuiStyle::DisplaySafeAreaPadding,
    };
    std::vector<float> out;
    for (auto m : singles) out.push_back(s.*m);
    // Each pair is flattened x then y, so comparing two vectors compares every component in a
    // fixed order.
    for (auto m : pairs) {
        out.push_back((s.*m).x);
        out.push_back((s.*m).y);
    }
    return out;
}

// What must not scale: border thicknesses (1-px lines stay 1 px), alpha, alignment, colours.
std::vector<float> Unscaled(const ImGuiStyle& s) {
    std::vector<float> out = {s.WindowBorderSize,  s.ChildBorderSize,  s.PopupBorderSize, s.FrameBorderSize,
                              s.TabBorderSize,     s.TabBarBorderSize, s.Alpha,           s.DisabledAlpha,
                              s.ButtonTextAlign.x, s.ButtonTextAlign.y};
    // Every colour adds its four components, so a scaled colour shows up as a mismatch.
    for (const ImVec4& c : s.Colors) out.insert(out.end(), {c.x, c.y, c.z, c.w});
    return out;
}

class ThemeScale : public ::testing::Test {
protected:
    // Each test gets a fresh context, so no test's themed style carries over into another's base.
    void SetUp() override { ImGui::CreateContext(); }
    void TearDown() override { ImGui::DestroyContext(); }

    // Returns a copy, so later ApplyTheme calls cannot change a style a test already holds.
    static ImGuiStyle Themed(float scale) {
        Ui::ApplyTheme(scale);
        return ImGui::GetStyle();
    }
};

TEST_F(ThemeScale, ApplyingAgainReplacesInsteadOfCompounding) {
    // If the theme multiplied the current style instead of its 96-DPI values, the second call
    // would give lengths 2.25 times the base.
    const ImGuiStyle once = Themed(1.5f);
    const ImGuiStyle twice = Themed(1.5f);
    EXPECT_EQ(Lengths(twice), Lengths(once));
    EXPECT_EQ(Unscaled(twice), Unscaled(once));

    const ImGuiStyle fresh = Themed(1.0f);
    // The result is unused; this call only leaves a 200 % style in the context for the next call
    // to replace.
    Themed(2.0f);
    const ImGuiStyle back = Themed(1.0f);
    EXPECT_EQ(Lengths(back), Lengths(fresh)) << "back at 96 DPI after 200 %";
    EXPECT_EQ(Unscaled(back), Unscaled(fresh));
}

TEST_F(ThemeScale, LengthsScaleAndNothingElseDoes) {
    const ImGuiStyle base = Themed(1.0f);
    // The theme's 96-DPI lengths are whole pixels: at 200 % each is exactly twice as long.
    std::vector<float> doubled = Lengths(base);
    for (float& v : doubled) v *= 2.0f;
    EXPECT_EQ(Lengths(Themed(2.0f)), doubled);
    // Border sizes, alpha, alignment and colours must match the 100 % values at every scale,
    // including scales that are not whole numbers.
    for (float scale : {1.25f, 1.5f, 2.0f, 3.0f})
        EXPECT_EQ(Unscaled(Themed(scale)), Unscaled(base)) << "at " << scale;
}

} // namespace
