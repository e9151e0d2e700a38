// Native builds have no window, device or message loop: the host stands in headless, so
// that the tests drive the controller, the shell and the frame schedule as the program does.
#include "app/App.h"
#include "ui/Theme.h"

#include <imgui.h>

#include <utility>

bool App::Initialize(HINSTANCE__*, bool) { return false; }
void App::Run() {}

bool App::InitImGui() {
    ImGui::CreateContext();
    imguiReady = true;
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard; // as on Windows: the tests drive the keyboard too
    io.IniFilename = nullptr;
    io.DisplaySize = {920, 640};
    ApplyDpi(1.0f);
    return true;
}

// Headless: the library's built-in font at each role's scaled size.
void App::ApplyDpi(float scale) {
    Ui::SetDpiScale(scale);
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    ImFont* fonts[Ui::FontRoleCount] = {};
    for (int i = 0; i < Ui::FontRoleCount; ++i) {
        ImFontConfig cfg = Ui::FontConfig();
        cfg.SizePixels = Ui::FontSizeFor(static_cast<Ui::FontRole>(i), Ui::DpiScale());
        fonts[i] = io.Fonts->AddFontDefault(&cfg);
    }
    io.Fonts->Build();
    io.FontDefault = fonts[Ui::FontBody];
    Ui::SetRoleFonts(fonts);
    Ui::ApplyTheme(Ui::DpiScale());
}

void App::RenderFrame() {}
bool App::WindowCanBeSeen() { return visible; }

void App::ShutdownPlatform() {
    if (imguiReady) {
        ImFont* none[Ui::FontRoleCount] = {};
        Ui::SetRoleFonts(none);
        Ui::SetDpiScale(1.0f);
        ImGui::DestroyContext();
        imguiReady = false;
    }
    if (onWindowGone) std::exchange(onWindowGone, nullptr)();
}

void App::SetVisible(bool show) { visible = show; }
void App::RequestQuit() { quitRequested = true; }

std::intptr_t App::WndProc(HWND__*, unsigned int, std::uintptr_t, std::intptr_t) { return 0; }
