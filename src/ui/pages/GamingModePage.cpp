// Page 1, "Gaming Mode": the detection status, the two switches of the game monitor and
// the idle and in-game resolutions. Every change is saved to config.json at once.
#include "control/Controller.h"
#include "core/text/TextConvert.h"
#include "core/timer/TimerUnits.h"
#include "ui/ItemProbe.h"
#include "ui/Theme.h"
#include "ui/pages/Pages.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Ui {
namespace {

constexpr const char* kDotFilled = "\xE2\x97\x8F"; // U+25CF
constexpr const char* kDotEmpty = "\xE2\x97\x8B";  // U+25CB
constexpr const char* kHowItWorks =
    "Quorvane scans running processes every 500 ms. When a matching game starts, the profile's timer "
    "resolution is applied. On exit the idle resolution is restored, reducing CPU wake-ups and power draw.";

// The "how it works" card: 62 pixels at 96 DPI, or taller where the text needs a line more
// than that holds. Font sizes round to whole pixels, so at 150 % the small font is a little
// larger than the scale and the text can wrap once more than at 96 DPI.
float InfoCardHeight() {
    ImGui::PushFont(Font(FontSmall));
    const float wrap = ImGui::GetContentRegionAvail().x - 2 * Px(14.0f); // the card's side padding
    const float text = ImGui::CalcTextSize(kHowItWorks, nullptr, false, wrap).y;
    ImGui::PopFont();
    // Padding above and below, the Spacing, the text.
    return std::max(Px(62.0f), 2 * Px(12.0f) + ImGui::GetStyle().ItemSpacing.y + text);
}

// A full-width slider over a float copy of a double setting; the value in milliseconds
// when it was changed (every frame of a drag that moves it). A value typed after
// Ctrl+click is clamped to the slider's ends ("1e999" would otherwise be stored as
// infinity).
std::optional<double> ResolutionSlider(const char* id, const char* format, double setting, const char* tooltip) {
    float value = static_cast<float>(setting);
    ImGui::SetNextItemWidth(-1);
    const bool changed =
        ImGui::SliderFloat(id, &value, 0.5f, 15.625f, format, ImGuiSliderFlags_AlwaysClamp) && std::isfinite(value);
    NoteItem(id);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip);
    if (!changed) return std::nullopt;
    return MsFromSlider(value);
}

} // namespace

void DrawGamingMode(Controller& controller) {
    const Core::AppConfig& config = controller.Settings();
    ImGui::Spacing();
    if (BeginCard("##gm_status", {0, Px(58.0f)})) {
        ImGui::Spacing();
        if (controller.GameActive()) {
            ImGui::TextColored(ColGreen, "%s", kDotFilled);
            ImGui::SameLine(0, Px(8.0f));
            ImGui::TextColored(ColGreen, "Game Detected \xE2\x80\x94");
            ImGui::SameLine(0, Px(8.0f));
            const std::string name = Core::WideToUtf8(controller.ActiveGameName());
            ImGui::TextColored(ColText, "%s", name.c_str());
        } else if (config.autoMode_enabled) {
            ImGui::TextColored(ColAccent, "%s", kDotFilled);
            ImGui::SameLine(0, Px(8.0f));
            ImGui::TextColored(ColText, "Monitoring");
            ImGui::SameLine(0, Px(10.0f));
            ImGui::TextColored(ColTextDim, "Scanning processes...");
        } else {
            ImGui::TextColored(ColTextDim, "%s", kDotEmpty);
            ImGui::SameLine(0, Px(8.0f));
            ImGui::TextColored(ColTextDim, "Detection disabled");
        }
    }
    EndCard();

    ImGui::Spacing();
    ImGui::Spacing();
    SectionHeader("AUTOMATION");
    const ImVec2 cardSize{(ImGui::GetContentRegionAvail().x - Px(8.0f)) * 0.5f, Px(148.0f)};

    if (BeginCard("##gm_detect", cardSize)) {
        SmallText(ColTextDim, "AUTO DETECTION");
        ImGui::Spacing();
        bool enabled = config.autoMode_enabled;
        if (ImGui::Checkbox("Enable game detection", &enabled)) controller.SetGameDetection(enabled);
        NoteItem("Enable game detection");

        ImGui::Spacing();
        bool fallback = config.autoMode_windowFocusMode;
        if (ImGui::Checkbox("Full-screen fallback", &fallback)) controller.SetFullScreenFallback(fallback);
        NoteItem("Full-screen fallback");
        SmallText(ColTextDim, "  Trigger on any full-screen window");
    }
    EndCard();
    ImGui::SameLine(0, Px(8.0f));

    if (BeginCard("##gm_res", cardSize)) {
        SmallText(ColTextDim, "RESOLUTION STRATEGY");
        ImGui::Spacing();
        // Only stored: the game events read these values when they happen.
        if (const auto ms = ResolutionSlider("##idle", "Idle: %.3f ms", config.autoMode_idleResMs,
                                             "Resolution when no game is running \xE2\x80\x94 higher saves power"))
            controller.SetIdleResolution(*ms);
        ImGui::Spacing();
        if (const auto ms = ResolutionSlider("##game", "In-game: %.3f ms", config.autoMode_gameResMs,
                                             "Fallback resolution when a game is detected but has no profile"))
            controller.SetGameResolution(*ms);
        // No Spacing before the note: it would not fit the card's height, and without it the
        // note lines up with the one in the detection card.
        SmallText(ColTextDim, "Per-game profiles override the in-game value");
    }
    EndCard();

    ImGui::Spacing();
    ImGui::Spacing();
    SectionHeader("HOW IT WORKS");
    if (BeginCard("##gm_info", {0, InfoCardHeight()})) {
        ImGui::Spacing();
        ImGui::PushFont(Font(FontSmall));
        ImGui::TextWrapped("%s", kHowItWorks);
        ImGui::PopFont();
    }
    EndCard();
}

} // namespace Ui
