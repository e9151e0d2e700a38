// Best-resolution search tab: the plan, a live table and graph of Sleep(1) at each
// requested resolution, and what to do with the best step.
#include "control/Controller.h"
#include "core/config/SettingLimits.h"
#include "core/effect/SweepPlan.h"
#include "core/timer/TimerUnits.h"
#include "core/text/TextConvert.h"
#include "ui/ItemProbe.h"
#include "ui/Theme.h"
#include "ui/pages/Pages.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace Ui {
namespace {

// A millisecond field over a copy of a setting; true when the copy changed. A typed value
// is clamped into the setting's range as it is typed ("1e999" is infinity); one without a
// nearest value (NaN) is refused. While the field is active it keeps the text as typed; it
// shows the stored value once left.
bool MsField(const char* id, double& value, const Core::SettingRange<double>& range, float width) {
    ImGui::SetNextItemWidth(width);
    double typed = value;
    const bool edited = ImGui::InputDouble(id, &typed, 0.0, 0.0, "%.3f");
    NoteItem(id);
    const std::optional<double> kept = range.Clamp(typed);
    if (!edited || !kept) return false;
    value = *kept;
    return true;
}

// The plan card's height at the current scale: the labels, the fields, a Spacing and the
// status line inside the card's padding, so that it fits without a scrollbar.
float PlanCardHeight() {
    const float sp = ImGui::GetStyle().ItemSpacing.y;
    const float small = Font(FontSmall)->FontSize;
    return Px(12.0f) * 2.0f + small + sp + ImGui::GetFrameHeight() + sp + sp + small;
}

} // namespace

void DrawResolutionSweep(Controller& controller, int& sweepProfile) {
    const Core::SweepSnapshot snap = controller.SweepSnapshot();
    const bool running = controller.SweepRunning();
    const Core::AppConfig& config = controller.Settings();

    ImGui::Spacing();
    SectionHeader("BEST RESOLUTION SEARCH");
    if (BeginCard("##sweepplan", {0, PlanCardHeight()})) {
        // One line of labels over one line of controls, each label at its field's left
        // edge: every field and button shares the controls' line, so all sit level.
        const float x0 = ImGui::GetCursorPosX();
        const float fieldW = Px(90.0f);
        const auto column = [&](int i) { return x0 + static_cast<float>(i) * (fieldW + Px(12.0f)); };
        const char* labels[] = {"FROM (ms)", "TO (ms)", "STEP (ms)", "SLEEPS PER STEP"};
        for (int i = 0; i < 4; ++i) {
            if (i > 0) ImGui::SameLine(column(i));
            SmallText(ColTextDim, labels[i]);
        }
        ImGui::BeginDisabled(running);
        double fromMs = config.sweep_fromMs;
        double toMs = config.sweep_toMs;
        double stepMs = config.sweep_stepMs;
        bool changed = MsField("##sfrom", fromMs, Core::kSweepBoundMsRange, fieldW);
        ImGui::SameLine(column(1));
        changed |= MsField("##sto", toMs, Core::kSweepBoundMsRange, fieldW);
        ImGui::SameLine(column(2));
        changed |= MsField("##sstep", stepMs, Core::kSweepStepMsRange, fieldW);
        ImGui::SameLine(column(3));
        ImGui::SetNextItemWidth(fieldW);
        int samples = config.sweep_samples;
        if (ImGui::InputInt("##ssamples", &samples, 0, 0)) {
            // Clamped like the millisecond fields: the effect check measures this many too.
            samples = *Core::kSleepSamplesRange.Clamp(samples);
            changed = true;
        } else {
            samples = config.sweep_samples;
        }
        NoteItem("##ssamples");
        ImGui::SameLine(column(4) + Px(4.0f));
        ImGui::EndDisabled();
        if (changed) controller.SetSweepPlan(fromMs, toMs, stepMs, samples);

        if (running) {
            if (ColoredButton("Cancel", Px({120, 0}), ColRed)) controller.CancelSweep();
            NoteItem("Cancel");
        } else {
            ImGui::BeginDisabled(!controller.HasSweep());
            if (ColoredButton("Start Search", Px({120, 0}), ColAccent)) controller.StartSweep();
            NoteItem("Start Search");
            ImGui::EndDisabled();
        }
        ImGui::SameLine(0, Px(12.0f));
        const Core::SweepPlan shown = Core::MakeSweepPlan(config.sweep_fromMs, config.sweep_toMs, config.sweep_stepMs,
                                                          config.sweep_settleMs, config.sweep_samples);
        const std::size_t total = snap.totalSteps != 0 ? snap.totalSteps : Core::SweepSteps(shown).size();
        char progress[48];
        std::snprintf(progress, sizeof progress, "%zu / %zu steps", snap.rows.size(), total);
        ImGui::ProgressBar(static_cast<float>(snap.Progress()), {-1, 0}, progress);

        ImGui::Spacing();
        const std::string problem = Core::ValidateSweepPlan(shown);
        if (!problem.empty()) SmallText(ColRed, problem.c_str());
        else if (running) {
            char note[96];
            std::snprintf(note, sizeof note, "Measuring at %.3f ms... the request is given back when it ends.",
                          snap.currentMs);
            SmallText(ColTextDim, note);
        } else if (!snap.requestRestored) {
            SmallText(ColRed, "Windows refused to take the sweep's request back.");
        } else if (!snap.error.empty()) {
            SmallText(ColRed, snap.error.c_str()); // no thread to run on, or a step that failed
        } else {
            SmallText(ColTextDim, "Requests each resolution in turn and measures Sleep(1) there after a settling pause.");
        }
    }
    EndCard();

    // Best step and what to do with it.
    if (snap.best && *snap.best < snap.rows.size()) {
        const Core::SweepRow& best = snap.rows[*snap.best];
        ImGui::Spacing();
        char text[160];
        std::snprintf(text, sizeof text, "Best: %.3f ms  \xC2\xB7  Sleep(1) mean %.2f ms, p99 %.2f ms", best.requestedMs,
                      best.stats.meanMs, best.stats.p99Ms);
        ImGui::TextColored(ColGreen, "%s", text);
        ImGui::SameLine(0, Px(12.0f));
        ImGui::BeginDisabled(running);
        if (ColoredButton("Apply", Px({80, 0}), ColGreen)) controller.ApplyResolution(best.requestedMs);
        ImGui::SameLine(0, Px(8.0f));
        const std::vector<Core::GameProfile>& profiles = controller.Profiles();
        if (!profiles.empty()) {
            sweepProfile = std::min(sweepProfile, static_cast<int>(profiles.size()) - 1);
            const std::string current = Core::WideToUtf8(profiles[static_cast<size_t>(sweepProfile)].name);
            ImGui::SetNextItemWidth(Px(150.0f));
            if (ImGui::BeginCombo("##sweepprofile", current.c_str())) {
                for (size_t i = 0; i < profiles.size(); ++i) {
                    const std::string name = Core::WideToUtf8(profiles[i].name) + "##p" + std::to_string(i);
                    if (ImGui::Selectable(name.c_str(), static_cast<int>(i) == sweepProfile))
                        sweepProfile = static_cast<int>(i);
                }
                ImGui::EndCombo();
            }
            ImGui::SameLine(0, Px(8.0f));
            if (ColoredButton("Store in Profile", Px({124, 0}), ColAccent))
                controller.StoreInProfile(sweepProfile, best.requestedMs);
        }
        ImGui::EndDisabled();
    }

    ImGui::Spacing();
    const float graphH = Px(90.0f);
    const float tableH = ImGui::GetContentRegionAvail().y - graphH - Px(9.0f);
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_BordersOuter;
    if (ImGui::BeginTable("##sweeprows", 6, flags, {0, tableH > Px(60.0f) ? tableH : Px(60.0f)})) {
        ImGui::TableSetupScrollFreeze(0, 1);
        const char* heads[] = {"REQUESTED", "IN FORCE", "MEAN", "STD DEV", "P99", "MAX"};
        for (const char* h : heads) ImGui::TableSetupColumn(h);
        ImGui::TableHeadersRow();
        for (size_t i = 0; i < snap.rows.size(); ++i) {
            const Core::SweepRow& row = snap.rows[i];
            const bool isBest = snap.best && *snap.best == i;
            const ImVec4 colour = isBest ? ColGreen : ColText;
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextColored(colour, "%.3f ms", row.requestedMs);
            ImGui::TableNextColumn();
            if (!row.applied) {
                ImGui::TextColored(ColRed, "refused");
                continue;
            }
            ImGui::TextColored(colour, "%.3f ms", row.reportedMs);
            const double figures[] = {row.stats.meanMs, row.stats.sdMs, row.stats.p99Ms, row.stats.maxMs};
            for (double f : figures) {
                ImGui::TableNextColumn();
                ImGui::TextColored(colour, "%.3f ms", f);
            }
        }
        ImGui::EndTable();
    }

    std::vector<float> p99;
    p99.reserve(snap.rows.size());
    for (const auto& row : snap.rows) p99.push_back(row.applied ? static_cast<float>(row.stats.p99Ms) : 0.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ColBgCard);
    ImGui::PlotLines("##sweepgraph", p99.empty() ? nullptr : p99.data(), static_cast<int>(p99.size()), 0,
                     "p99 of Sleep(1) per step (ms)", 0.0f, FLT_MAX, {ImGui::GetContentRegionAvail().x, graphH});
    ImGui::PopStyleColor();
}

} // namespace Ui
