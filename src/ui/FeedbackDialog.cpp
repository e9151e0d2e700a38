// The feedback dialog: a floating window opened from the Settings page. The send runs on
// the feedback sender's thread; the dialog shows "Sending..." until its callback reports.
#include "control/Controller.h"
#include "ui/ItemProbe.h"
#include "ui/Theme.h"
#include "ui/pages/Pages.h"

#include <imgui_internal.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Ui {

void DrawFeedbackDialog(Controller& controller, SettingsState& s) {
    if (!s.feedbackOpen) return;
    FeedbackSendState& send = *s.feedbackSend;

    // Its width is set and it is centred when it appears, and again when the DPI scale
    // changes while it is open (the old width would be the wrong size); otherwise it keeps
    // the width the user gave it. Its height always fits the content, so that a result line
    // that wraps makes it taller instead of being cut off.
    constexpr const char* kTitle = "Send Feedback";
    const bool rescaled = s.feedbackScale != DpiScale();
    s.feedbackScale = DpiScale();
    const ImGuiWindow* shown = ImGui::FindWindowByName(kTitle);
    const bool appearing = shown == nullptr || !shown->WasActive;
    const float width = appearing || rescaled ? Px(440.0f) : shown->SizeFull.x;
    ImGui::SetNextWindowSize({width, 0}, ImGuiCond_Always);
    const ImVec2 centre{ImGui::GetIO().DisplaySize.x * 0.5f, ImGui::GetIO().DisplaySize.y * 0.5f};
    ImGui::SetNextWindowPos(centre, rescaled ? ImGuiCond_Always : ImGuiCond_Appearing, {0.5f, 0.5f});
    bool open = true;
    // Escape closes it like the close box (and, like it, not while a send is in flight).
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) open = false;
    if (ImGui::Begin(kTitle, &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        SmallText(ColTextDim, "Report a bug, request a feature, or tell us what you think.");
        ImGui::Spacing();

        SmallText(ColTextDim, "TYPE");
        ImGui::RadioButton("Bug", &s.feedbackType, 0);
        NoteItem("Bug");
        ImGui::SameLine(0, Px(14.0f));
        ImGui::RadioButton("Feedback", &s.feedbackType, 1);
        NoteItem("Feedback");
        ImGui::SameLine(0, Px(14.0f));
        ImGui::RadioButton("Feature", &s.feedbackType, 2);
        NoteItem("Feature");

        ImGui::Spacing();
        SmallText(ColTextDim, "MESSAGE");
        ImGui::InputTextMultiline("##fb_msg", s.feedbackMessage, sizeof(s.feedbackMessage), {-1, Px(110.0f)});
        NoteItem("##fb_msg");

        ImGui::Spacing();
        SmallText(ColTextDim, "CONTACT EMAIL (optional)");
        ImGui::InputTextWithHint("##fb_contact", "you@example.com", s.feedbackContact, sizeof(s.feedbackContact));
        NoteItem("##fb_contact");

        ImGui::Spacing();
        ImGui::Spacing();
        const bool sending = send.feedbackSending.load() != 0;
        ImGui::BeginDisabled(sending || s.feedbackMessage[0] == '\0');
        if (ColoredButton(sending ? "Sending..." : "Send", Px({110, 0}), ColGreen) && controller.CanSendFeedback()) {
            send.feedbackSending = 1;
            send.feedbackResult = 0;
            s.feedbackClearOnSuccess = true;
            // The callback runs on the sender's thread and may outlive the program's
            // objects: it keeps the send state alive through its own reference and touches
            // nothing else.
            controller.SendFeedback(s.feedbackMessage, static_cast<std::uint32_t>(s.feedbackType), s.feedbackContact,
                                    [state = s.feedbackSend](bool delivered) {
                                        state->feedbackResult = delivered ? 1 : -1;
                                        state->feedbackSending = 0;
                                    });
        }
        NoteItem("Send");
        ImGui::EndDisabled();

        ImGui::SameLine(0, Px(8.0f));
        if (ColoredButton("Close", Px({92, 0}), ColAccent)) open = false;
        NoteItem("Close");

        const std::int32_t result = send.feedbackResult.load();
        if (result != 0) {
            ImGui::SameLine(0, Px(12.0f));
            // Beside the buttons, wrapped at the dialog's inner edge.
            ImGui::PushTextWrapPos(0.0f);
            if (result == 1) {
                SmallText(ColGreen, "Thanks \xE2\x80\x94 your message was sent.");
                // Once per delivered send: what the user types afterwards is a new message.
                if (s.feedbackClearOnSuccess) {
                    s.feedbackMessage[0] = '\0';
                    s.feedbackContact[0] = '\0';
                    s.feedbackClearOnSuccess = false;
                }
            } else {
                // The fields stay for a retry.
                SmallText(ColRed, "Send failed. Check your connection and retry.");
                s.feedbackClearOnSuccess = false;
            }
            ImGui::PopTextWrapPos();
            NoteItem("##fb_result");
        }
    }
    ImGui::End();

    // The close box and Close are refused while a send is in flight.
    if (!open && send.feedbackSending.load() == 0) s.feedbackOpen = false;
}

} // namespace Ui
