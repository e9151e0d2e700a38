#pragma once
// Drives the real interface of the program headless and clicks its controls by label: the pages
// report where each control landed through Ui::NoteItem, and every click is a mouse move,
// a press and a release, one frame each, through the library's input queue.
#include "support/TestAccess.h"
#include "ui/ItemProbe.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <map>
#include <string>
#include <vector>

namespace AppTest {

class ClickDriver {
public:
    static constexpr float kWidth = 920.0f; // the window's client size
    static constexpr float kHeight = 640.0f;

    struct Rect {
        ImVec2 min, max;
    };

    explicit ClickDriver(App& target) : app(target) {
        Ui::SetItemProbe([this](const char* label, const ImVec2& min, const ImVec2& max) {
            items[label] = {min, max};
            order.emplace_back(label);
        });
    }
    ~ClickDriver() { Ui::SetItemProbe({}); }
    ClickDriver(const ClickDriver&) = delete;
    ClickDriver& operator=(const ClickDriver&) = delete;

    // One frame as the main loop draws it (without presentation).
    void Frame() {
        items.clear();
        order.clear();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {kWidth, kHeight};
        io.DeltaTime = 1.0f / 60.0f;
        TestAccess::ControllerOf(app).SampleTimer();
        ImGui::NewFrame();
        TestAccess::BuildFrame(app, kWidth, kHeight);
        ImGui::Render();
    }

    bool Has(const std::string& label) const { return items.count(label) != 0; }
    // Labels of the controls the last frame drew, in drawing order.
    const std::vector<std::string>& Drawn() const { return order; }

    Rect Find(const std::string& label) const {
        const auto it = items.find(label);
        if (it == items.end()) {
            ADD_FAILURE() << "no control \"" << label << "\" in the last frame";
            return {{-100, -100}, {-100, -100}};
        }
        return it->second;
    }

    void MoveTo(ImVec2 p) {
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        Frame();
    }
    void Button(bool down) {
        ImGui::GetIO().AddMouseButtonEvent(0, down);
        Frame();
    }

    // Clicks the control at `fraction` of its width (vertically centred), as drawn in the
    // current frame.
    void Click(const std::string& label, float fraction = 0.5f) {
        Frame();
        const Rect r = Find(label);
        MoveTo({r.min.x + (r.max.x - r.min.x) * fraction, (r.min.y + r.max.y) * 0.5f});
        Button(true);
        Button(false);
    }

    // Text typed into the focused field.
    void Type(const char* utf8) {
        ImGui::GetIO().AddInputCharactersUTF8(utf8);
        Frame();
    }
    // Ctrl+A: the whole text of the focused field is selected, and replaced by what is typed next.
    void SelectAll() {
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        io.AddKeyEvent(ImGuiKey_A, true);
        Frame();
        io.AddKeyEvent(ImGuiKey_A, false);
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        Frame();
    }

private:
    App& app;
    std::map<std::string, Rect> items;
    std::vector<std::string> order;
};

} // namespace AppTest
