// The frame every page shares: root surface, top bar, sidebar, content area.
#include "ui/Shell.h"

#include "control/Controller.h"
#include "core/os/TickCount.h"
#include "core/text/TextConvert.h"
#include "core/timer/TimerUnits.h"
#include "ui/ItemProbe.h"
#include "ui/Theme.h"
#include "ui/pages/Pages.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>


namespace Ui {
namespace {

// Lengths at 96 DPI; every use goes through Px.
constexpr float kTopBarHeight = 50.0f;
constexpr float kSidebarWidth = 148.0f;
constexpr float kNavItemHeight = 48.0f;

// The one list of the pages, in the sidebar's order (Page's values index it). The label is
// the sidebar's text and the usage event's section; the note names the sidebar entry for
// the headless interface tests (see ItemProbe.h).
struct PageEntry {
    Page page;
    const char* label;
    const char* navNote;
};
constexpr PageEntry kPages[] = {
    {Page::Dashboard, "Dashboard", "nav Dashboard"},    {Page::GamingMode, "Gaming Mode", "nav Gaming Mode"},
    {Page::Profiles, "Profiles", "nav Profiles"},       {Page::Benchmark, "Benchmark", "nav Benchmark"},
    {Page::Settings, "Settings", "nav Settings"},
};
constexpr int kPageCount = static_cast<int>(std::size(kPages));
static_assert(std::all_of(std::begin(kPages), std::end(kPages),
                          [](const PageEntry& e) { return &e - kPages == static_cast<int>(e.page); }),
              "the table is in Page's order");

// Where the frame remembers, from one frame to the next, that the keyboard focus was lost
// (in the root window's own storage: it lives as long as the interface context).
ImGuiStorage& FrameStorage() { return ImGui::GetCurrentWindow()->RootWindow->StateStorage; }
const ImGuiID kFocusLost = ImHashStr("##focus_lost");

// Called in the root window after the content: the control that had the keyboard focus was
// not drawn this frame (another page was opened, the editor closed). Dear ImGui would keep
// the focus on it, and Tab would find nothing to move on from.
void NoteLostFocus() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const bool lost = g.NavId != 0 && !g.NavIdIsAlive && g.NavWindow != nullptr &&
                      g.NavWindow->RootWindow == ImGui::GetCurrentWindow();
    if (lost) FrameStorage().SetBool(kFocusLost, true);
}

// Called right after the selected page's sidebar entry: a focus lost in the last frame
// moves to it, so that Tab goes on into the page.
void TakeLostFocus() {
    if (!FrameStorage().GetBool(kFocusLost)) return;
    FrameStorage().SetBool(kFocusLost, false);
    const bool ringShown = Compat::NavCursorShown(); // SetFocusID hides it: a keyboard user keeps it
    ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
    Compat::ShowNavCursor(ringShown);
}

} // namespace

float ToastOpacity(std::uint64_t ageMs) {
    const float t = static_cast<float>(ageMs) / 3000.0f;
    float a = 1.0f;
    if (t < 0.08f) a = t / 0.08f;
    else if (t > 0.82f) a = (1.0f - t) / 0.18f;
    return std::clamp(a, 0.0f, 1.0f);
}

float EaseDisplay(float current, float target, float deltaSeconds) {
    if (current < 0.0f) return target; // first frame: show the value at once
    const float k = std::min(1.0f, std::clamp(deltaSeconds, 0.001f, 0.05f) * 10.0f);
    return current + k * (target - current);
}

void Shell::OpenPage(Controller& controller, Page page) {
    currentPage = page;
    pageOpened = true;
    controller.TrackEvent("section_view", {{"section", kPages[static_cast<int>(page)].label}});
}

void Shell::BuildFrame(Controller& controller, float W, float H) {
    // The readout eases towards the value in force as the frame's sample read it.
    const TimerSample& sample = controller.Sample();
    readoutTargetMs = sample.valid ? static_cast<float>(Core::UnitsToMs(sample.current)) : 1.0f;
    readoutMs = EaseDisplay(readoutMs, readoutTargetMs, ImGui::GetIO().DeltaTime);
    // Within half the readout's last digit the easing is over: the value shown is then the
    // one in force, and nothing moves any more.
    if (std::fabs(readoutMs - readoutTargetMs) < 0.0005f) readoutMs = readoutTargetMs;

    ImGui::SetNextWindowPos({0, 0}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({W, H}, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::Begin("##root", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar(3);

    // Ctrl+1 to Ctrl+5 open the pages in the sidebar's order, wherever the keyboard focus is.
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeyCtrl && !io.KeyShift && !io.KeyAlt) {
        for (int i = 0; i < kPageCount; ++i)
            if (ImGui::IsKeyPressed(static_cast<ImGuiKey>(ImGuiKey_1 + i), false)) OpenPage(controller, kPages[i].page);
    }
    DrawTopBar(controller, W);
    const float barH = Px(kTopBarHeight);
    const float sidebarW = Px(kSidebarWidth);
    // The panes start right under the bar, without the item spacing of the root.
    ImGui::SetCursorPos({0, barH});

    // Flattened: Tab and the arrow keys move from the sidebar into the page and back.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ColBgSidebar);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::BeginChild("##sidebar", {sidebarW, H - barH}, Compat::ChildNavFlattened,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | Compat::WindowNavFlattened);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    DrawSidebar(controller);
    ImGui::EndChild();
    ImGui::SameLine(0, 0);

    const ImVec2 padding = Px({16, 14});
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ColBgWindow);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    // A page opens at its top, whatever the page before it was scrolled to.
    if (pageOpened) ImGui::SetNextWindowScroll({0.0f, 0.0f});
    pageOpened = false;
    // A page that ends inside the pane's bottom padding is shown whole, and scrolls not
    // for the padding's sake: its scroll range is the pane's (the page's height is known
    // from the last frame, as the library's own scroll bar decision is).
    if (pageHeight > 0.0f && padding.y + pageHeight <= H - barH)
        ImGui::SetNextWindowContentSize({0.0f, H - barH - 2.0f * padding.y});
    // Without a border a child ignores its padding unless asked; the content and the top
    // bar need theirs, or their first items touch the edge.
    // A page taller than the client area (a small screen, a large scale) scrolls: by the
    // wheel, by the theme's scroll bar, and by the keyboard focus, which the library
    // scrolls into view. A page that fits has no scroll bar, and the wheel moves nothing.
    ImGui::BeginChild("##content", {W - sidebarW, H - barH},
                      ImGuiChildFlags_AlwaysUseWindowPadding | Compat::ChildNavFlattened, Compat::WindowNavFlattened);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    DrawPage(controller);
    const ImGuiWindow* pane = ImGui::GetCurrentWindow();
    pageHeight = pane->DC.CursorMaxPos.y - pane->DC.CursorStartPos.y;
    ImGui::EndChild();

    NoteLostFocus();
    DrawFeedbackDialog(controller, settings);
    DrawToasts(controller, W, H);
    ImGui::End();
}

void Shell::DrawPage(Controller& controller) {
    switch (currentPage) {
    case Page::Dashboard: DrawDashboard(controller, history, readoutMs); break;
    case Page::GamingMode: DrawGamingMode(controller); break;
    case Page::Profiles: DrawProfiles(controller, profiles, settings.feedbackOpen); break;
    case Page::Benchmark: DrawBenchmark(controller, benchmarkTab, sweepProfile); break;
    case Page::Settings: DrawSettings(controller, settings); break;
    }
}

FrameActivity Shell::Activity(const Controller& controller) const {
    FrameActivity a;
    a.readoutEasing = readoutMs != readoutTargetMs;
    a.toastShowing = !controller.CurrentToast().title.empty();
    a.workerRunning = controller.WorkerRunning();
    a.requestPending = controller.RequestPending() || settings.feedbackSend->feedbackSending.load() != 0;
    a.historyMoving = currentPage == Page::Dashboard && !history.Settled();
    if (ImGui::GetCurrentContext() != nullptr) {
        const ImGuiIO& io = ImGui::GetIO();
        // Events the library has not taken yet: it takes one change of a key or button
        // per frame (a quick press and release over two), so seven Tabs typed at once need
        // fourteen frames, however few messages brought them.
        const bool eventsQueued = ImGui::GetCurrentContext()->InputEventsQueue.Size > 0;
        a.inputHeld = ImGui::IsAnyMouseDown() || io.WantTextInput || eventsQueued;
    }
    return a;
}

void Shell::DrawTopBar(const Controller& controller, float W) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ColBgTopBar);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, Px({14, 0}));
    // Flattened like the panes: a click on the bar leaves Tab able to reach the sidebar.
    ImGui::BeginChild("##topbar", {W, Px(kTopBarHeight)},
                      ImGuiChildFlags_AlwaysUseWindowPadding | Compat::ChildNavFlattened,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | Compat::WindowNavFlattened);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();

    const ImVec2 origin = ImGui::GetWindowPos();
    const float F = ImGui::GetFontSize();
    // Each text is centred on the bar with its own font's height, so that the heading,
    // body and small texts line up visually instead of sharing one top edge.
    const auto centre = [] { ImGui::SetCursorPosY((Px(kTopBarHeight) - ImGui::GetFontSize()) * 0.5f); };

    ImGui::PushFont(Font(FontHeading));
    centre();
    ImGui::TextColored(ColAccent, "QV");
    ImGui::SameLine(0, Px(7.0f));
    centre();
    ImGui::TextColored(ColText, "Quorvane");
    ImGui::PopFont();

    if (controller.GameActive()) {
        ImGui::SameLine(0, Px(14.0f));
        ImGui::PushFont(Font(FontSmall));
        centre();
        ImGui::TextColored(ColGreen, "\xE2\x97\x8F");
        ImGui::PopFont();
        ImGui::SameLine(0, Px(5.0f));
        centre();
        const std::string name = Core::WideToUtf8(controller.ActiveGameName());
        ImGui::TextColored(ColTextDim, "%s", name.c_str());
    }

    ImGui::SameLine(W - Px(200.0f));
    const TimerSample& sample = controller.Sample();
    if (sample.valid) {
        const bool held = controller.RequestHeld();
        ImGui::PushFont(Font(FontHeading));
        centre();
        ImGui::TextColored(held ? ColGreen : ColTextDim, "%.3f ms", Core::UnitsToMs(sample.current));
        ImGui::PopFont();
        ImGui::SameLine(0, Px(8.0f));
        if (held) {
            centre();
            const ImVec2 p = ImGui::GetCursorScreenPos();
            const float r = Px(4.5f);
            ImGui::GetWindowDrawList()->AddCircleFilled({p.x + r, p.y + 0.5f * F}, r,
                                                        ImGui::GetColorU32(ColGreen));
            ImGui::Dummy({Px(9.0f), F});
            ImGui::SameLine(0, Px(5.0f));
            ImGui::PushFont(Font(FontSmall));
            centre();
            ImGui::TextColored(ColGreen, "ACTIVE");
            ImGui::PopFont();
        } else {
            ImGui::PushFont(Font(FontSmall));
            centre();
            ImGui::TextColored(ColTextDim, "DEFAULT");
            ImGui::PopFont();
        }
    }

    // A 1-px line on the bar's last row at every scale (the bar's height is whole pixels).
    // The bar clips its drawing to half its side padding inside its edges: the line spans
    // the whole window width, so it draws outside that clip.
    const float lineY = origin.y + (ImGui::GetWindowHeight() - 1);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(origin, {origin.x + W, origin.y + ImGui::GetWindowHeight()}, false);
    dl->AddLine({origin.x, lineY}, {origin.x + W, lineY}, ImGui::GetColorU32(WithAlpha(ColBorder, 0.9f)), 1.0f);
    dl->PopClipRect();
    ImGui::EndChild();
}

void Shell::DrawSidebar(Controller& controller) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float x0 = origin.x;
    const float y0 = origin.y;
    const float F = ImGui::GetFontSize();
    const float w = Px(kSidebarWidth);
    const float itemH = Px(kNavItemHeight);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::Dummy({w, Px(12.0f)});

    for (int i = 0; i < kPageCount; ++i) {
        const float y = ImGui::GetCursorScreenPos().y;
        const ImVec2 a{x0, y};
        const ImVec2 b{x0 + w, y + itemH};
        const bool selected = kPages[i].page == currentPage;
        const bool hovered = ImGui::IsMouseHoveringRect(a, b, true);
        ImVec4 labelColour = ColTextDim;
        float indent = 0.0f;
        if (selected) {
            dl->AddRectFilled(a, b, ImGui::GetColorU32(WithAlpha(ColAccent, 0.12f)));
            dl->AddRectFilled(a, {x0 + Px(3.0f), y + itemH}, ImGui::GetColorU32(ColAccent));
            labelColour = ColText;
            indent = Px(4.0f);
        } else if (hovered) {
            dl->AddRectFilled(a, b, ImGui::GetColorU32(WithAlpha(ColText, 0.04f)));
            labelColour = {0.7248f, 0.7668f, 0.8376f, 1.0f};
        }
        dl->AddText({x0 + Px(16.0f) + indent, y + (itemH - F) * 0.5f}, ImGui::GetColorU32(labelColour),
                    kPages[i].label);
        ImGui::PushID(i);
        // A focusable item: Tab and the arrow keys reach it, Enter or Space opens the page.
        if (ImGui::InvisibleButton("##nav", {w, itemH})) OpenPage(controller, kPages[i].page);
        if (selected) TakeLostFocus();
        NoteItem(kPages[i].navNote);
        FocusRing(a, b);
        ImGui::PopID();
    }

    const float h = ImGui::GetWindowHeight();
    ImGui::SetCursorPosY(h - Px(26.0f));
    ImGui::SetCursorPosX(Px(16.0f));
    ImGui::PushFont(Font(FontSmall));
    ImGui::TextColored(WithAlpha(ColTextDim, kQuietTextAlpha), "v%s", kAppVersion);
    ImGui::PopFont();
    // A 1-px line on the sidebar's last column at every scale (its width is whole pixels).
    const float lineX = x0 + (ImGui::GetWindowWidth() - 1);
    dl->AddLine({lineX, y0}, {lineX, y0 + h}, ImGui::GetColorU32(WithAlpha(ColBorder, 0.8f)), 1.0f);
}

} // namespace Ui
