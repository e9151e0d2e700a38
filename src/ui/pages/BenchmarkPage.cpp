// Page 3: starts and stops the Sleep(1) precision benchmark and shows its live results.
// The worker measures on its own thread; each frame this page takes one snapshot of the
// statistics and one copy of the history through the benchmark's locked accessors and
// keeps neither across frames.
#include "control/Controller.h"
#include "ui/ItemProbe.h"
#include "ui/Theme.h"
#include "ui/pages/BenchmarkRules.h"
#include "ui/pages/Pages.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace Ui {
namespace {

// The running indicator at the cursor's x, centred on the line at centreY: a dot with a
// ring that grows and fades 2.5 times a second.
void LiveIndicator(float centreY) {
    const ImVec2 c{ImGui::GetCursorScreenPos().x, centreY};
    const float phase = static_cast<float>(std::fmod(2.5 * ImGui::GetTime(), 1.0));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddCircleFilled(c, Px(4.0f + 2.5f * phase), ImGui::GetColorU32(WithAlpha(ColGreen, 1.0f - phase)));
    dl->AddCircleFilled(c, Px(4.0f), ImGui::GetColorU32(ColGreen));
}

// The start and stop buttons (bright green and red: ColoredButton gives them dark labels).
bool ControlButton(const char* label, const ImVec4& colour) {
    const bool pressed = ColoredButton(label, Px({116, 0}), colour);
    NoteItem(label);
    return pressed;
}

} // namespace

void DrawBenchmarkLive(Controller& controller) {
    ImGui::Spacing();
    // One snapshot for the whole frame, even after a button below changes the state.
    const bool running = controller.BenchmarkRunning();
    const Core::BenchmarkStats stats = controller.BenchmarkStats();

    if (BeginCard("##bc", {0, Px(60.0f)})) {
        // One row, centred in the card's height.
        ImGui::SetCursorPosY((ImGui::GetWindowHeight() - ImGui::GetFrameHeight()) * 0.5f);
        if (!running) {
            if (ControlButton("Start Monitor", ColGreen)) controller.SetBenchmarkRunning(true);
            ImGui::SameLine(0, Px(12.0f));
            ImGui::PushFont(Font(FontSmall));
            ImGui::TextColored(ColTextDim,
                               "Measures how accurately Sleep(1ms) returns \xE2\x80\x94 lower = better timer precision.");
            ImGui::PopFont();
        } else {
            if (ControlButton("Stop Monitor", ColRed)) controller.SetBenchmarkRunning(false);
            // The text beside the button sits on the button's centre line; so does the dot.
            const float centreY = (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) * 0.5f;
            ImGui::SameLine(0, Px(14.0f));
            LiveIndicator(centreY);
            ImGui::Dummy(Px({12, 0}));
            ImGui::SameLine(0, Px(5.0f));
            ImGui::TextColored(ColGreen, "LIVE \xE2\x80\x94 measuring Sleep(1ms) accuracy");
        }
    }
    EndCard();

    ImGui::Spacing();
    const ImVec2 tile{(ImGui::GetContentRegionAvail().x - Px(24.0f)) * 0.25f, Px(70.0f)};
    char mean[32];
    char jitter[32];
    char rate[32];
    char count[32];
    std::snprintf(mean, sizeof mean, "%.1f \xC2\xB5s", stats.meanUs);
    std::snprintf(jitter, sizeof jitter, "%.1f \xC2\xB5s", stats.jitterUs);
    std::snprintf(rate, sizeof rate, "%.0f Hz", stats.rateHz);
    std::snprintf(count, sizeof count, "%zu", static_cast<std::size_t>(stats.sampleCount));
    StatTile("##bt0", "MEAN OVERSHOOT", mean, OvershootColour(stats.meanUs), tile);
    ImGui::SameLine(0, Px(8.0f));
    StatTile("##bt1", "JITTER (STD DEV)", jitter, JitterColour(stats.jitterUs), tile);
    ImGui::SameLine(0, Px(8.0f));
    StatTile("##bt2", "POLLING RATE", rate, ColAccent, tile);
    ImGui::SameLine(0, Px(8.0f));
    StatTile("##bt3", "SAMPLES", count, ColText, tile);

    ImGui::Spacing();
    SectionHeader("SLEEP OVERSHOOT HISTORY (\xC2\xB5s)");
    const std::vector<float> history = controller.BenchmarkHistory();

    // The graph takes the rest of the page, and at least a readable height: below that the
    // page scrolls.
    const float graphH = std::max(ImGui::GetContentRegionAvail().y, Px(120.0f));
    if (BeginCard("##bgraph", {0, graphH})) {
        if (history.empty()) {
            ImGui::Spacing();
            ImGui::SetCursorPosX(ImGui::GetContentRegionAvail().x * 0.25f);
            ImGui::TextColored(ColTextDim, "Start the monitor to see live data.");
        } else {
            char overlay[80];
            std::snprintf(overlay, sizeof overlay, "mean %.1f \xC2\xB5s  |  jitter %.1f \xC2\xB5s", stats.meanUs,
                          stats.jitterUs);
            const ImVec2 avail = ImGui::GetContentRegionAvail();
            ImGui::PushStyleColor(ImGuiCol_PlotLines, ColAccent);
            ImGui::PushStyleColor(ImGuiCol_PlotLinesHovered, ColGreen);
            ImGui::PushStyleColor(ImGuiCol_FrameBg, ColBgDeep);
            ImGui::PlotLines("##g", history.data(), static_cast<int>(history.size()), 0, overlay, 0.0f,
                             OvershootScaleMax(history), {avail.x, avail.y - Px(8.0f)},
                             static_cast<int>(sizeof(float)));
            ImGui::PopStyleColor(3);
        }
    }
    EndCard();
}

} // namespace Ui
