// Effect check tab: how Windows treats timer requests here, and what Sleep(1) gets in
// Quorvane, in a program that never asks, and as the kernel reports it.
#include "control/Controller.h"
#include "core/timer/TimerUnits.h"
#include "ui/ItemProbe.h"
#include "ui/Theme.h"
#include "ui/pages/Pages.h"

#include <cstdio>

namespace Ui {
namespace {

// Maps the scope to its tile colour: green for Global and GlobalAfterRestart, amber for
// PerProcess, dim text for any other value.
ImVec4 ScopeColour(Core::TimerScope scope) {
    switch (scope) {
    case Core::TimerScope::Global: return ColGreen;
    case Core::TimerScope::GlobalAfterRestart: return ColGreen;
    case Core::TimerScope::PerProcess: return ColAmber;
    default: return ColTextDim;
    }
}

// Shows the mean Sleep(1) time to two decimals in the given colour when valid; otherwise it shows
// the missing text, always dimmed, and the colour is ignored.
void SleepTile(const char* id, const char* label, bool valid, const Core::SleepStats& s, const ImVec4& colour,
               const ImVec2& size, const char* missing) {
    char value[48];
    if (valid) std::snprintf(value, sizeof value, "%.2f ms", s.meanMs);
    else std::snprintf(value, sizeof value, "%s", missing);
    StatTile(id, label, value, valid ? colour : ColTextDim, size);
}

// How much taller than one line the note beside the offer's buttons is, wrapped in what the
// buttons leave of a card this wide. It fills that room at 96 DPI; font sizes rounded up to
// whole pixels make it a little longer at 150 %, where it takes a second line.
float NoteExtraHeight(const Core::TimerScopeVerdict& v, const char* note, float cardWidth) {
    // The width the buttons take on the note's line: a 10 px gap plus 220 px per shown button,
    // plus 8 px between them when both show. With both at 96 DPI that is 10 + 220 + 220 + 8 = 458
    // px, so the note wraps at cardWidth - 28 - 458.
    float beside = Px(10.0f); // the gap after the buttons
    if (v.globalValueWouldHelp) beside += Px(220.0f);
    if (v.globalValueRemovable) beside += Px(220.0f) + (v.globalValueWouldHelp ? Px(8.0f) : 0.0f);
    ImGui::PushFont(Font(FontSmall));
    const float wrap = cardWidth - 2 * Px(14.0f) - beside; // inside the card's side padding
    // The wrapped height minus one line of the small font: zero when the note fits on one line,
    // one extra line height for each further line.
    const float extra = ImGui::CalcTextSize(note, nullptr, false, wrap).y - ImGui::GetFontSize();
    ImGui::PopFont();
    return extra;
}

} // namespace

void DrawEffectCheck(Controller& controller) {
    // Both are references held only for this frame's drawing.
    const Core::TimerScopeVerdict& v = controller.TimerScope();
    const std::string& elevatedNote = controller.ElevatedNote();
    ImGui::Spacing();
    SectionHeader("DOES A REQUEST REACH YOUR GAME?");
    const float small = Font(FontSmall)->FontSize;
    // The button row appears when either action applies; the card's height and the note's
    // measurement depend on it.
    const bool offer = v.globalValueWouldHelp || v.globalValueRemovable;
    const char* note =
        elevatedNote.empty() ? "Asks for administrator consent; takes effect after Windows restarts." : elevatedNote.c_str();
    // Measured before the card opens, on the width available then; without an offer the note takes
    // no room.
    const float noteExtra = offer ? NoteExtraHeight(v, note, ImGui::GetContentRegionAvail().x) : 0.0f;
    // The card's height is computed up front from its rows: 12 px padding at top and bottom, the
    // heading, three small-font lines, four 8 px gaps and two text lines. The offer adds a button
    // row, an 8 px gap, a small line and the note's extra height.
    const float height = Px(12.0f) * 2 + Font(FontHeading)->FontSize + 3 * small + 4 * Px(8.0f) +
                         ImGui::GetTextLineHeight() * 2 +
                         (offer ? ImGui::GetFrameHeight() + Px(8.0f) + small + noteExtra : 0);
    if (BeginCard("##scope", {0, height})) {
        ImGui::PushFont(Font(FontHeading));
        ImGui::TextColored(ColText, "%s", v.productText.empty() ? "Windows (version unknown)" : v.productText.c_str());
        ImGui::PopFont();
        ImGui::SameLine(0, Px(12.0f));
        // Lowers the smaller scope text by 3 px so that it sits beside the larger heading.
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + Px(3.0f));
        SmallText(ScopeColour(v.scope), v.scopeText.c_str());
        // One buffer for both status lines; snprintf cuts anything longer than 159 characters.
        char line[160];
        std::snprintf(line, sizeof line, "Requests reach other programs:  %s",
                      v.requestsGlobal ? "yes" : "no, only the program that asks");
        SmallText(ColTextDim, line);
        std::snprintf(line, sizeof line, "Exempt from timer throttling while hidden:  %s", v.throttlingText.c_str());
        SmallText(ColTextDim, line);
        ImGui::Spacing();
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextColored(ColText, "%s", v.sentence.c_str());
        ImGui::PopTextWrapPos();
        if (offer) {
            ImGui::Spacing();
            // While an elevated change is pending, both buttons are disabled, so a second click
            // cannot start another change.
            const bool busy = controller.ElevatedChangePending();
            ImGui::BeginDisabled(busy);
            // The && short-circuits, so this button is only drawn when the global value would
            // help.
            if (v.globalValueWouldHelp && ColoredButton("Make requests system-wide", Px({220, 0}), ColAccent))
                controller.ChangeGlobalTimerValue(true);
            if (v.globalValueRemovable) {
                if (v.globalValueWouldHelp) ImGui::SameLine(0, Px(8.0f));
                if (ColoredButton("Undo system-wide requests", Px({220, 0}), ColBgRaised))
                    controller.ChangeGlobalTimerValue(false);
            }
            ImGui::EndDisabled();
            // The note follows the last button on its line and is lowered 4 px to line up with the
            // button labels.
            ImGui::SameLine(0, Px(10.0f));
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + Px(4.0f));
            // Wrapped rather than cut at the card's edge (see NoteExtraHeight).
            ImGui::PushTextWrapPos(0.0f);
            SmallText(ColTextDim, note);
            ImGui::PopTextWrapPos();
        }
    }
    EndCard();

    ImGui::Spacing();
    SectionHeader("EFFECT CHECK \xE2\x80\x94 WHAT SLEEP(1) REALLY TAKES");
    const Core::EffectReport r = controller.EffectReport();
    const bool running = controller.EffectCheckRunning();
    if (BeginCard("##effectctl", {0, Px(60.0f)})) {
        // Centres the button row vertically in the 60 px card.
        ImGui::SetCursorPosY((Px(60.0f) - ImGui::GetFrameHeight()) * 0.5f);
        // Without an effect check available, whichever button is showing is drawn disabled.
        ImGui::BeginDisabled(!controller.HasEffectCheck());
        if (running) {
            if (ColoredButton("Cancel", Px({148, 0}), ColRed)) controller.CancelEffectCheck();
        } else {
            if (ColoredButton("Run Effect Check", Px({148, 0}), ColAccent)) controller.StartEffectCheck();
            NoteItem("Run Effect Check");
        }
        ImGui::EndDisabled();
        ImGui::SameLine(0, Px(12.0f));
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + Px(4.0f));
        // Chosen in order: running, then Cancelled, then Idle, then a finished run told apart by
        // whether a request was held.
        const char* status = running ? "Measuring here, then in a helper program that makes no request..."
                             : r.state == Core::EffectState::Cancelled ? "Cancelled."
                             : r.state == Core::EffectState::Idle
                                 ? "Measures Sleep(1) in Quorvane and in a separate program that never asks."
                                 : (r.requestHeld ? "Measured with Quorvane's request held."
                                                  : "Measured with no request held: apply a resolution first to see its effect.");
        // An error replaces the status text, but only when no check is running.
        if (!running && !r.error.empty()) SmallText(ColRed, r.error.c_str());
        else SmallText(ColTextDim, status);
    }
    EndCard();

    ImGui::Spacing();
    // Three tiles across the row, with two 9 px gaps between them.
    const float w = (ImGui::GetContentRegionAvail().x - 2 * Px(9.0f)) / 3;
    const ImVec2 tile{w, Px(70.0f)};
    const bool done = r.state == Core::EffectState::Done;
    char kernel[48];
    if (r.reportedValid) std::snprintf(kernel, sizeof kernel, "%.3f ms", r.reportedMs);
    else std::snprintf(kernel, sizeof kernel, "\xE2\x80\x94");
    StatTile("##ek", "KERNEL REPORTS", kernel, r.reportedValid ? ColAccent : ColTextDim, tile);
    ImGui::SameLine(0, Px(9.0f));
    // Quorvane's own tile shows figures once any sample exists, so it fills in during a run. The
    // other program's tile waits for Done and a successful probe.
    SleepTile("##eo", "QUORVANE'S OWN SLEEP(1)", done || r.own.count > 0, r.own, ColGreen, tile, "\xE2\x80\x94");
    ImGui::SameLine(0, Px(9.0f));
    const bool reaches = r.summary.reachesOthers;
    SleepTile("##eg", "A GAME THAT DOES NOT ASK", done && r.probe.ok, r.probe.stats, reaches ? ColGreen : ColAmber,
              tile, done && !r.probe.ok ? "no figures" : "\xE2\x80\x94");

    // The detail line and the verdict only appear after Done. A failed probe shows its error in
    // place of the detail figures.
    if (done) {
        ImGui::Spacing();
        char detail[200];
        std::snprintf(detail, sizeof detail,
                      "Quorvane: p99 %.2f ms, max %.2f ms, sd %.2f ms   \xC2\xB7   other program: p99 %.2f ms, max %.2f ms, sd %.2f ms",
                      r.own.p99Ms, r.own.maxMs, r.own.sdMs, r.probe.stats.p99Ms, r.probe.stats.maxMs,
                      r.probe.stats.sdMs);
        SmallText(ColTextDim, r.probe.ok ? detail : r.probe.error.c_str());
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextColored(reaches ? ColGreen : ColAmber, "%s", r.summary.sentence.c_str());
        ImGui::PopTextWrapPos();
    }
}

} // namespace Ui
