// Page 0, shown at start: the current timer resolution (eased readout and level bar), the
// finest resolution and polling rate, the precision history and the four performance modes.
// It reads only the per-frame timer sample and whether a request is held; its only actions
// are ApplyResolution and RestoreDefault, which report the change themselves.
#include "control/Controller.h"
#include "core/command/CommandStatus.h"
#include "core/os/TickCount.h"
#include "core/timer/TimerUnits.h"
#include "ui/ItemProbe.h"
#include "ui/Theme.h"
#include "ui/pages/DashboardRules.h"
#include "ui/pages/Pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Ui {
namespace {

// Colours a range of vertices just added to dl with a horizontal gradient from left to right
// (alpha included), keeping the anti-aliasing fringe transparent.
void ShadeHorizontal(ImDrawList* dl, int vtxStart, float x0, float x1, const ImVec4& left, const ImVec4& right) {
    const float span = x1 > x0 ? x1 - x0 : 1.0f;
    for (int i = vtxStart; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        float t = (v.pos.x - x0) / span;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float fringe = static_cast<float>((v.col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
        const ImVec4 c{left.x + (right.x - left.x) * t, left.y + (right.y - left.y) * t,
                       left.z + (right.z - left.z) * t, (left.w + (right.w - left.w) * t) * fringe};
        v.col = ImGui::ColorConvertFloat4ToU32(c);
    }
}

void DrawLevelBar(float fraction, const ImVec4& colour, float h) {
    const float f = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    const float r = h * 0.5f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(p, {p.x + w, p.y + h}, ImGui::GetColorU32(ColBgDeep), r);
    if (f > 0.002f) {
        const float xf = p.x + f * w;
        // A rounded fill cannot take a multi-colour gradient directly: fill it, then shade
        // its vertices from the half-transparent colour to the opaque one.
        const int vtxStart = dl->VtxBuffer.Size;
        dl->AddRectFilled(p, {xf, p.y + h}, IM_COL32_WHITE, r);
        ShadeHorizontal(dl, vtxStart, p.x, xf, WithAlpha(colour, 0.5f), colour);
        const float halfMarker = Px(2.0f); // half the width of the bright edge
        const ImU32 markerColour = ImGui::GetColorU32(Brighten(colour, 1.3f));
        dl->AddRectFilled({xf - halfMarker, p.y}, {xf + halfMarker, p.y + h}, markerColour, r);
    }
    dl->AddRect(p, {p.x + w, p.y + h}, ImGui::GetColorU32(WithAlpha(ColBorder, 0.65f)), r, 0, 1.0f);
    ImGui::Dummy({w, h});
}

// Puts the next item on the current line so that text ends at the right edge of the content.
void SameLineRightAligned(float lineRight, const char* text) {
    ImGui::SameLine(lineRight - ImGui::CalcTextSize(text).x);
}

// A clickable performance-mode card: clicked on the mouse press, or activated with Enter or
// Space when it has the keyboard focus.
bool ModeCard(const char* id, const char* label, const char* valueText, const char* description, bool selected,
              const ImVec4& colour, float w, float h) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The keyboard's handle on the card: an item of the card's size under it. The mouse
    // never reaches it (the card's own window lies over it and is the hovered one).
    ImGui::PushID(id);
    const bool activated = ImGui::InvisibleButton("##key", {w, h});
    ImGui::PopID();
    NoteItem(label);
    const bool focused = ImGui::IsItemFocused() && Compat::NavCursorShown();
    ImGui::SetCursorScreenPos(p);
    // The rectangle test alone would also fire through a window lying over the card (the
    // feedback dialog): the page must be the hovered window as well.
    const bool hovered =
        ImGui::IsMouseHoveringRect(p, {p.x + w, p.y + h}, true) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);

    ImGui::PushStyleColor(ImGuiCol_ChildBg, selected ? kSelectedCardBg : (hovered ? ColBgRaised : ColBgCard));
    const float rounding = Px(8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, rounding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, Px({12, 11}));
    ImGui::PushStyleColor(ImGuiCol_Border, ColBorder); // the card's outline, not a control's edge
    const bool visible = ImGui::BeginChild(id, {w, h}, ImGuiChildFlags_Borders, 0);
    ImGui::PopStyleColor();
    if (visible) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 a = ImGui::GetWindowPos();
        const ImVec2 b{a.x + w, a.y + h};
        // The child clips to its padded interior; the strip and outline lie on its edge.
        dl->PushClipRect(a, b, false);
        if (selected) {
            // The top 3 pixels (at 96 DPI) of a card-shaped fill: a strip that follows the
            // rounded corners. The outlines keep their thickness, like the style's borders.
            dl->PushClipRect(a, {b.x, a.y + Px(3.0f)}, true);
            dl->AddRectFilled(a, b, ImGui::GetColorU32(colour), rounding);
            dl->PopClipRect();
            dl->AddRect(a, b, ImGui::GetColorU32(WithAlpha(colour, 0.65f)), rounding, 0, 1.5f);
        } else if (hovered) {
            dl->AddRect(a, b, ImGui::GetColorU32(WithAlpha(colour, 0.28f)), rounding, 0, 1.0f);
        }
        if (focused) {
            const float inset = Px(2.0f);
            dl->AddRect({a.x + inset, a.y + inset}, {b.x - inset, b.y - inset},
                        ImGui::GetColorU32(Compat::ColNavCursor), rounding, 0, Px(2.0f));
        }
        dl->PopClipRect();

        ImGui::PushFont(Font(FontSmall));
        ImGui::TextColored(selected ? colour : ColTextDim, "%s", label);
        ImGui::PopFont();
        ImGui::Spacing();
        ImGui::PushFont(Font(FontHeading));
        ImGui::TextColored(selected ? ColText : ImVec4{0.6946f, 0.7349f, 0.8027f, 1.0f}, "%s", valueText);
        ImGui::PopFont();
        ImGui::Spacing();
        ImGui::PushFont(Font(FontSmall));
        ImGui::TextColored(ColTextDim, "%s", description);
        ImGui::PopFont();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    return activated || (hovered && ImGui::IsMouseClicked(0));
}

// The height of a mode card's texts (label, value, description, as ModeCard lays them
// out) within its padding.
float ModeCardHeight() {
    const float sp = ImGui::GetStyle().ItemSpacing.y;
    const float texts = 2.0f * Font(FontSmall)->FontSize + Font(FontHeading)->FontSize + 4.0f * sp;
    return std::ceil(texts + 2.0f * Px(11.0f));
}

void DrawHistoryGraph(const PrecisionHistory& history) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float x0 = origin.x;
    const float y0 = origin.y;
    const float W = ImGui::GetContentRegionAvail().x;
    const float H = ImGui::GetContentRegionAvail().y - Px(2.0f);
    if (W <= 0 || H <= 0) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float yBottom = y0 + H;
    const auto point = [&](std::uint32_t i) {
        return ImVec2{x0 + i * W / (PrecisionHistory::kCount - 1), y0 + (1.0f - history.At(i)) * H};
    };

    ImVec2 prev = point(0);
    for (std::uint32_t i = 1; i < PrecisionHistory::kCount; ++i) {
        const ImVec2 pt = point(i);
        const ImVec4 c = LevelColour(history.At(i));
        dl->AddQuadFilled(prev, pt, {pt.x, yBottom}, {prev.x, yBottom}, ImGui::GetColorU32(WithAlpha(c, 0.15f)));
        // The data line scales with the graph; the grid below stays a 1-px hairline.
        dl->AddLine(prev, pt, ImGui::GetColorU32(WithAlpha(c, 0.9f)), Px(1.5f));
        prev = pt;
    }
    for (int k = 1; k <= 3; ++k) {
        const float y = y0 + k * H * 0.25f;
        dl->AddLine({x0, y}, {x0 + W, y}, ImGui::GetColorU32(WithAlpha(ColBorder, 0.35f)), 1.0f);
    }
    // The small role's own pixel size: the glyphs are drawn at the size the atlas holds them.
    const float labelSize = FontSizeFor(FontSmall, DpiScale());
    dl->AddText(Font(FontSmall), labelSize, {x0, y0 + H - Px(14.0f)},
                ImGui::GetColorU32(WithAlpha(ColTextDim, kQuietTextAlpha)), "DEFAULT");
    dl->AddText(Font(FontSmall), labelSize, {x0, y0 + Px(1.0f)},
                ImGui::GetColorU32(WithAlpha(ColGreen, kQuietTextAlpha)), "FINEST");

    // Live marker at the newest sample; the ring grows and fades twice a second while the
    // graph moves, and rests at its smallest once the history is flat (no frames are drawn
    // for a picture that does not change).
    const float newest = history.At(PrecisionHistory::kCount - 1);
    const ImVec4 c = LevelColour(newest);
    const ImVec2 m{x0 + W, y0 + (1.0f - newest) * H};
    dl->AddLine({m.x, y0}, {m.x, yBottom}, ImGui::GetColorU32(WithAlpha(c, 0.25f)), 1.0f);
    const float phase = history.Settled() ? 0.0f : static_cast<float>(std::fmod(2.0 * ImGui::GetTime(), 1.0));
    dl->AddCircleFilled(m, Px(5.0f + 4.0f * phase), ImGui::GetColorU32(WithAlpha(c, (1.0f - phase) * 0.18f)));
    dl->AddCircleFilled(m, Px(3.5f), ImGui::GetColorU32(c));
    ImGui::Dummy({W, H});
}

} // namespace

void DrawDashboard(Controller& controller, PrecisionHistory& precisionHistory, float readoutMs) {
    const bool held = controller.RequestHeld();
    const TimerSample& sample = controller.Sample();
    const bool resValid = sample.valid;
    const std::uint32_t resCoarsest = sample.coarsest, resFinest = sample.finest, resCurrent = sample.current;

    ImGui::Spacing();
    if (BeginCard("##hero", {0, Px(152.0f)})) {
        if (!resValid) {
            ImGui::Spacing();
            ImGui::TextColored(ColRed, "  Unable to query timer resolution.");
        } else {
            ImGui::PushFont(Font(FontSmall));
            const float titleRight = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
            ImGui::TextColored(ColTextDim, "SYSTEM TIMER RESOLUTION");
            ImGui::SameLine(0, Px(10.0f));
            if (held) ImGui::TextColored(ColGreen, "\xE2\x97\x8F ACTIVE");
            else ImGui::TextColored(ColTextDim, "\xE2\x97\x8B DEFAULT");
            if (Core::SetByAnotherProgram(true, held, resCurrent, resCoarsest)) {
                // DEFAULT is Quorvane's own state; the system runs finer because another
                // program asked. Said quietly at the right, shorter where the card is narrow.
                char note[96];
                std::snprintf(note, sizeof note, "Set by another program \xC2\xB7 Windows default %.3f ms",
                              Core::UnitsToMs(resCoarsest));
                ImGui::SameLine();
                const float room = titleRight - ImGui::GetCursorPosX() - Px(12.0f);
                const char* shown = ImGui::CalcTextSize(note).x <= room ? note
                                    : ImGui::CalcTextSize("Set by another program").x <= room
                                        ? "Set by another program"
                                        : nullptr;
                if (shown != nullptr) {
                    SameLineRightAligned(titleRight, shown);
                    ImGui::TextColored(WithAlpha(ColTextDim, kQuietTextAlpha), "%s", shown);
                    NoteItem("##setByAnotherProgram");
                } else {
                    ImGui::NewLine();
                }
            }
            ImGui::PopFont();

            ImGui::Spacing();
            char readout[32];
            std::snprintf(readout, sizeof readout, "%.3f ms", static_cast<double>(readoutMs));
            ImGui::PushFont(Font(FontDisplay));
            ImGui::TextColored(held ? ColText : ColTextDim, "%s", readout);
            ImGui::PopFont();

            ImGui::Spacing();
            // The bar shows the real current value, not the eased one.
            const float level = ResolutionLevel(Core::UnitsToMs(resCurrent), resCoarsest, resFinest);
            DrawLevelBar(level, LevelColour(level), Px(7.0f));

            ImGui::PushFont(Font(FontSmall));
            const float lineRight = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
            ImGui::TextColored(ColTextDim, "DEFAULT");
            SameLineRightAligned(lineRight, "FINEST");
            ImGui::TextColored(ColGreen, "FINEST");
            ImGui::PopFont();
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();

    ImGui::Spacing();
    if (resValid) {
        const ImVec2 tile{(ImGui::GetContentRegionAvail().x - Px(8.0f)) * 0.5f, Px(74.0f)};
        char finest[32];
        char rate[32];
        std::snprintf(finest, sizeof finest, "%.4f ms", Core::UnitsToMs(resFinest));
        std::snprintf(rate, sizeof rate, "%.0f Hz", Core::InterruptRateHz(resCurrent));
        StatTile("##s0", "FINEST AVAILABLE", finest, ColGreen, tile);
        ImGui::SameLine(0, Px(8.0f));
        StatTile("##s2", "POLLING RATE", rate, ColAccent, tile);
    }

    ImGui::Spacing();
    precisionHistory.Sample(Core::TickCountMs(),
                            resValid ? ResolutionLevel(readoutMs, resCoarsest, resFinest) : 0.0f);
    if (BeginCard("##hb", {0, Px(90.0f)})) {
        ImGui::PushFont(Font(FontSmall));
        const float lineRight = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
        ImGui::TextColored(ColTextDim, "PRECISION HISTORY");
        SameLineRightAligned(lineRight, "FINEST");
        ImGui::TextColored(ColGreen, "FINEST");
        ImGui::PopFont();
        DrawHistoryGraph(precisionHistory);
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();

    ImGui::Spacing();
    SectionHeader("PERFORMANCE MODES");
    const float cardW = (ImGui::GetContentRegionAvail().x - Px(24.0f)) * 0.25f;
    // The cards fill the page down to its bottom padding, but never below the height of
    // what they show: on a short client area the page scrolls instead, and the cards are
    // neither cut nor given scroll bars of their own.
    const float cardH = std::max(ImGui::GetContentRegionAvail().y - Px(14.0f), ModeCardHeight());
    for (int i = 0; i < 4; ++i) {
        const PerformanceMode& m = kPerformanceModes[i];
        const bool selected = ModeSelected(m.resolutionMs, resValid, held, resCurrent);
        if (ModeCard(m.id, m.label, m.valueText, m.description, selected, m.colour, cardW, cardH)) {
            if (m.resolutionMs < 0.0) controller.RestoreDefault();
            else if (controller.ApplyResolution(m.resolutionMs) == ApplyOutcome::Refused)
                controller.ShowFailureToast("Request Refused", "The system refused the timer request");
        }
        if (i < 3) ImGui::SameLine(0, Px(8.0f));
    }
}

} // namespace Ui
