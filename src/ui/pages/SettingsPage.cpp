// Page 4, "Settings": the behaviour switches, the manual update check with its status and
// download button, and the About block with the vendor link and "Send Feedback". Every
// switch is saved to config.json at once.
#include "control/Controller.h"
#include "net/Endpoints.h"
#include "ui/ItemProbe.h"
#include "ui/OpenAddress.h"
#include "ui/Theme.h"
#include "ui/pages/Pages.h"

namespace Ui {
namespace {

// A checkbox over a copy of a boolean setting; on a change the controller's setter writes
// and saves it.
void SettingCheckbox(Controller& controller, const char* label, bool setting, void (Controller::*set)(bool)) {
    bool value = setting;
    const bool changed = ImGui::Checkbox(label, &value);
    NoteItem(label);
    if (changed) (controller.*set)(value);
}

// A card tall enough for what it holds: `items` items (Spacing counts as one) whose own
// heights add up to `content`, with the item spacing between them and the card's padding
// of 12 (at 96 DPI) above and below. Fixed heights (206 and 110 pixels) cut off the last rows, the
// update button among them, once the theme's 29-pixel frames are stacked in them.
float CardHeight(int items, float content) {
    return content + static_cast<float>(items - 1) * ImGui::GetStyle().ItemSpacing.y + 2 * Px(12.0f);
}

void Open(const SettingsState& s, const std::string& address) {
    if (s.openAddress) s.openAddress(address);
    else OpenAddress(address);
}

} // namespace

void DrawSettings(Controller& controller, SettingsState& s) {
    const Core::AppConfig& config = controller.Settings();
    const UpdateCheckState& update = controller.UpdateCheck();

    ImGui::Spacing();
    SectionHeader("SYSTEM BEHAVIOUR");
    // Spacing, five boxes and their note with the Spacing between, the button row.
    const float frame = ImGui::GetFrameHeight();
    const float small = Font(FontSmall)->FontSize;
    if (BeginCard("##sb", {0, CardHeight(12, 7 * frame + small)})) {
        ImGui::Spacing();
        // The registry is the truth, read every frame: a value deleted from outside, or a
        // write that failed, shows here on the next frame while autoStart keeps the request.
        bool launch = controller.LaunchesWithWindows();
        if (ImGui::Checkbox("Launch with Windows", &launch)) controller.SetLaunchWithWindows(launch);
        NoteItem("Launch with Windows");
        SmallText(ColTextDim, "  Adds Quorvane to Windows startup via registry");

        ImGui::Spacing();
        SettingCheckbox(controller, "Start minimized to tray", config.ui_startMinimized, &Controller::SetStartMinimized);
        ImGui::Spacing();
        SettingCheckbox(controller, "Minimize to tray on close", config.ui_minimizeToTray, &Controller::SetMinimizeToTray);
        ImGui::Spacing();
        SettingCheckbox(controller, "Send anonymous usage statistics", config.telemetry_enabled,
                        &Controller::SetTelemetryEnabled);
        SettingCheckbox(controller, "Check for updates on startup", config.checkUpdatesOnStartup,
                        &Controller::SetCheckUpdatesOnStartup);
        SettingCheckbox(controller, "Give the resolution back on battery", config.power_releaseOnBattery,
                        &Controller::SetReleaseOnBattery);
        if (controller.BatteryHoldsBack()) {
            ImGui::SameLine(0, Px(10.0f));
            SmallText(ColAmber, "On battery: released until mains power returns");
        }

        // Stays clickable while a check runs: a press then only sends the event again.
        if (ColoredButton(update.checking ? "Checking..." : "Check for updates", Px({148, 0}), ColAccent)) {
            controller.StartUpdateCheck(false);
            controller.TrackEvent("update_check_manual", nullptr);
        }
        NoteItem("Check for updates");
        if (!update.downloadUrl.empty()) {
            ImGui::SameLine(0, Px(8.0f));
            if (ColoredButton("Download", Px({92, 0}), ColGreen)) Open(s, update.downloadUrl);
            NoteItem("Download");
        }
        if (!update.statusText.empty()) {
            ImGui::SameLine(0, Px(10.0f));
            SmallText(ColTextDim, update.statusText.c_str());
            NoteItem("##update_status");
        }
    }
    EndCard();

    ImGui::Spacing();
    SectionHeader("ABOUT");
    // Spacing, the name line, Spacing, the link, Spacing, the note, Spacing, the button.
    if (BeginCard("##about", {0, CardHeight(8, Font(FontHeading)->FontSize + 2 * small + frame)})) {
        ImGui::Spacing();
        ImGui::PushFont(Font(FontHeading));
        ImGui::TextColored(ColAccent, "Quorvane");
        ImGui::PopFont();
        ImGui::SameLine(0, Px(8.0f));
        ImGui::PushFont(Font(FontSmall));
        ImGui::TextColored(ColTextDim, "v%s  \xE2\x80\x94  Windows Timer Resolution Optimizer", kAppVersion);

        ImGui::Spacing();
        if (Link(Core::Endpoints::kWebSiteName, ColAccent)) Open(s, Core::Endpoints::kWebSiteUrl);
        NoteItem("##website");

        ImGui::Spacing();
        ImGui::TextColored(ColTextDim, "Timer resolution is always restored on exit or crash via watchdog. "
                                       "No kernel drivers \xE2\x80\x94 NtSetTimerResolution API only.");
        ImGui::PopFont();

        ImGui::Spacing();
        if (ColoredButton("Send Feedback", Px({148, 0}), ColAccent)) {
            s.feedbackOpen = true;
            s.feedbackSend->feedbackResult = 0;
            controller.TrackEvent("feedback_opened", nullptr);
        }
        NoteItem("Send Feedback");
    }
    EndCard();
}

} // namespace Ui
