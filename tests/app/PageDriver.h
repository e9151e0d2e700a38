#pragma once
// Drives the real interface of the program headless: whole frames of BuildFrame with a built
// font atlas and no window, mouse input through the library's event queue, and lookups of
// the child windows (cards, tiles) a frame drew, by their id.
#include "support/TestAccess.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>

namespace AppTest {

class PageDriver {
public:
    static constexpr float kWidth = 920.0f; // the window's client size at 96 DPI
    static constexpr float kHeight = 640.0f;

    // clientSize: the window's client area in pixels (at a DPI scale s, the program's
    // window is kWidth x kHeight times s).
    explicit PageDriver(App& target, ImVec2 clientSize = {kWidth, kHeight}) : app(target), size(clientSize) {}

    // The window was resized (as it is when its DPI changes); takes effect at the next frame.
    void SetClientSize(ImVec2 clientSize) { size = clientSize; }

    // One frame as the main loop draws it: timer sample, NewFrame, the frame, Render.
    void Frame() {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = size;
        io.DeltaTime = 1.0f / 60.0f;
        TestAccess::ControllerOf(app).SampleTimer();
        ImGui::NewFrame();
        TestAccess::BuildFrame(app, size.x, size.y);
        ImGui::Render();
    }

    void MoveTo(ImVec2 p) {
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        Frame();
    }

    // Move, press, release: one frame each, as a user's click arrives.
    void Click(ImVec2 p) {
        MoveTo(p);
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        Frame();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        Frame();
    }

    // The child window begun with this id in the last frames (null when never drawn).
    // Child windows are named "<parent>/<id>_<hash>".
    static ImGuiWindow* Child(const char* id) {
        const std::string key = std::string("/") + id + "_";
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (std::strstr(w->Name, key.c_str()) != nullptr) return w;
        return nullptr;
    }

    // Selects the tab with this label from the next frame on, as a click on it would (its
    // tab bar must have been drawn once).
    static void SelectTab(const char* label) {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
            ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
            if (bar == nullptr) continue;
            for (ImGuiTabItem& tab : bar->Tabs) {
                if (std::strcmp(ImGui::TabBarGetTabName(bar, &tab), label) == 0) bar->NextSelectedTabId = tab.ID;
            }
        }
    }

    // Whether the last frame drew the child window with this id.
    static bool Drawn(const char* id) {
        const ImGuiWindow* w = Child(id);
        return w != nullptr && w->Active;
    }

    static ImVec2 Centre(const char* id) {
        const ImGuiWindow* w = Child(id);
        return w != nullptr ? ImVec2{w->Pos.x + w->Size.x * 0.5f, w->Pos.y + w->Size.y * 0.5f} : ImVec2{-1, -1};
    }

    // Whether the last frame filled any shape of the child window in exactly this colour.
    static bool UsesColour(const char* id, const ImVec4& colour) {
        const ImGuiWindow* w = Child(id);
        if (w == nullptr) return false;
        const ImU32 c = ImGui::ColorConvertFloat4ToU32(colour);
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
            if (v.col == c) return true;
        return false;
    }

private:
    App& app;
    ImVec2 size;
};

} // namespace AppTest
