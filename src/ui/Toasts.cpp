// The one-slot toast in the bottom-right corner: three seconds, fading in and out,
// above every window.
#include "app/App.h"
#include "core/os/TickCount.h"
#include "ui/Theme.h"

using namespace Ui;

void App::DrawToasts(float W, float H) {
    if (toastTitle.empty()) return;
    const std::uint64_t age = Core::TickCountMs() - toastTick;
    if (age > 3000) {
        toastTitle.clear(); // the slot is free again
        return;
    }
    const float a = ToastOpacity(age);
    const bool hasMessage = !toastMessage.empty();
    const float h = hasMessage ? 64.0f : 48.0f;
    const float x = W - 300 - 14;
    const float y = H - h - 14;
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddRectFilled({x + 3, y + 3}, {x + 303, y + h + 3}, ImGui::GetColorU32(ImVec4{0, 0, 0, 0.35f * a}), 8.0f);
    dl->AddRectFilled({x, y}, {x + 300, y + h}, ImGui::GetColorU32(WithAlpha(ColBgCard, 0.97f * a)), 8.0f);
    dl->AddRect({x, y}, {x + 300, y + h}, ImGui::GetColorU32(WithAlpha(ColAccent, 0.5f * a)), 8.0f, 0, 1.0f);
    dl->AddRectFilled({x, y}, {x + 3, y + h}, ImGui::GetColorU32(WithAlpha(ColGreen, a)), 4.0f);
    dl->AddText(Font(FontHeading), 14.0f, {x + 14, hasMessage ? y + 11 : y + 16},
                ImGui::GetColorU32(WithAlpha(ColText, a)), toastTitle.c_str());
    if (hasMessage)
        dl->AddText(Font(FontSmall), 12.0f, {x + 14, y + 33}, ImGui::GetColorU32(WithAlpha(ColTextDim, 0.9f * a)),
                    toastMessage.c_str());
}
