// Native builds have no window, device or message loop: the controller, the pages and
// the interface are driven headless by the tests.
#include "app/App.h"
#include "ui/Theme.h"

#include <imgui.h>

bool App::Initialize(HINSTANCE__*, bool) { return false; }

bool App::InitImGui() {
    ImGui::CreateContext();
    imguiReady = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {920, 640};
    ImFont* fonts[Ui::FontRoleCount] = {};
    const float sizes[Ui::FontRoleCount] = {15, 18, 13, 34};
    for (int i = 0; i < Ui::FontRoleCount; ++i) {
        ImFontConfig cfg = Ui::FontConfig();
        cfg.SizePixels = sizes[i];
        fonts[i] = io.Fonts->AddFontDefault(&cfg);
    }
    io.Fonts->Build();
    Ui::SetRoleFonts(fonts);
    Ui::ApplyTheme();
    return true;
}

void App::RenderFrame() {}
bool App::WindowCanBeSeen() { return visible; }

void App::ShutdownPlatform() {
    if (imguiReady) {
        ImFont* none[Ui::FontRoleCount] = {};
        Ui::SetRoleFonts(none);
        ImGui::DestroyContext();
        imguiReady = false;
    }
}

void App::SetVisible(bool show) { visible = show; }
void App::RequestQuit() { quitRequested.exchange(true); }

std::intptr_t App::WndProc(HWND__*, unsigned int, std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t App::HandleMessage(HWND__*, unsigned int, std::uintptr_t, std::intptr_t) { return 0; }
