// The one-slot toast in the bottom-right corner: three seconds, fading in and out,
// above every window.
#include "control/Controller.h"
#include "core/os/TickCount.h"
#include "ui/Shell.h"
#include "ui/Theme.h"
#include "ui/pages/Pages.h"

namespace Ui {

// ExpireToast runs before CurrentToast is read, so a toast past its time is not drawn for an extra
// frame; an empty title means the slot is free.
void DrawToasts(Controller& controller, float W, float H) {
    const std::uint64_t now = Core::TickCountMs();
    controller.ExpireToast(now); // past three seconds the slot is free again
    const Toast& toast = controller.CurrentToast();
    if (toast.title.empty()) return;
    const std::uint64_t age = now - toast.tick;
    // Every layer's alpha is multiplied by this value, so the shadow, card, edge, stripe and texts
    // all fade together.
    const float a = ToastOpacity(age);
    const bool hasMessage = !toast.message.empty();
    const float h = Px(hasMessage ? 64.0f : 48.0f);
    const float w = Px(300.0f);
    const float x = W - w - Px(14.0f);
    // The toast sits 14 scaled px in from the bottom-right corner and is 64 px tall with a
    // message, 48 px without.
    const float y = H - h - Px(14.0f);
    const float shadow = Px(3.0f);
    const float rounding = Px(8.0f);
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddRectFilled({x + shadow, y + shadow}, {x + (w + shadow), y + h + shadow},
                      ImGui::GetColorU32(ImVec4{0, 0, 0, 0.35f * a}), rounding);
    dl->AddRectFilled({x, y}, {x + w, y + h}, ImGui::GetColorU32(WithAlpha(ColBgCard, 0.97f * a)), rounding);
    dl->AddRect({x, y}, {x + w, y + h}, ImGui::GetColorU32(WithAlpha(ColAccent, 0.5f * a)), rounding, 0,
                1.0f);
    const ImVec4 stripe = toast.failure ? ColRed : ColGreen;
    dl->AddRectFilled({x, y}, {x + Px(3.0f), y + h}, ImGui::GetColorU32(WithAlpha(stripe, a)), Px(4.0f));
    // Without a message the title moves down from 11 to 16 px to sit nearer the middle of the
    // shorter box.
    dl->AddText(Font(FontHeading), Px(14.0f), {x + Px(14.0f), y + Px(hasMessage ? 11.0f : 16.0f)},
                ImGui::GetColorU32(WithAlpha(ColText, a)), toast.title.c_str());
    if (hasMessage)
        dl->AddText(Font(FontSmall), Px(12.0f), {x + Px(14.0f), y + Px(33.0f)},
                    ImGui::GetColorU32(WithAlpha(ColTextDim, 0.9f * a)), toast.message.c_str());
}

} // namespace Ui
