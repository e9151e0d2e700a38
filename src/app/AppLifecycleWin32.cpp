// Windows start-up, frame presentation and platform teardown.
#include "app/App.h"
#include "app/AppMessages.h"
#include "app/MainWindowWin32.h"

#include <d3d11.h>

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include "ui/Theme.h"

namespace {
// Which backends came up, so that teardown after a failed start shuts down only those.
bool platformBackendUp = false;
bool rendererBackendUp = false;
} // namespace

bool App::Initialize(HINSTANCE__* hInstance, bool startMinimized) {
    config = std::make_unique<Core::AppConfig>();
    config->Load();
    profiles = std::make_unique<Core::ProfileStore>();
    profiles->Load();

    if (!CreateMainWindow(*this, hInstance)) return false;
    if (!InitImGui()) return false;
    gameEvents.wake = [wnd = hwnd] { PostMessageW(wnd, WM_GAMEEVENT, 0, 0); };
    InitServices();

    visible = !startMinimized && !config->ui_startMinimized;
    ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
    UpdateWindow(hwnd);
    return true;
}

bool App::InitImGui() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imguiReady = true;
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.IniFilename = nullptr;
    LoadFonts();
    Ui::ApplyTheme();
    platformBackendUp = ImGui_ImplWin32_Init(hwnd);
    if (!platformBackendUp) return false;
    rendererBackendUp = ImGui_ImplDX11_Init(device, deviceContext);
    return rendererBackendUp;
}

void App::RenderFrame() {
    PollUpdateCheck();
    PollElevatedChange();
    UpdatePowerState();
    SampleTimer();
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();

    RECT rc{};
    GetClientRect(hwnd, &rc);
    BuildFrame(static_cast<float>(rc.right), static_cast<float>(rc.bottom));
    ImGui::Render();

    deviceContext->OMSetRenderTargets(1, &renderTargetView, nullptr);
    const float clear[4] = {Ui::ColBgDeep.x, Ui::ColBgDeep.y, Ui::ColBgDeep.z, 1.0f};
    if (renderTargetView) deviceContext->ClearRenderTargetView(renderTargetView, clear);
    ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
    // Occluded (covered, locked screen): Present returns at once; the loop then waits
    // instead of drawing until the window can be seen again.
    const ULONGLONG before = GetTickCount64();
    windowOccluded = swapChain->Present(1, 0) == DXGI_STATUS_OCCLUDED;
    presentWaited = GetTickCount64() - before >= 2;
}

bool App::WindowCanBeSeen() {
    if (IsIconic(hwnd)) return false;
    if (windowOccluded) windowOccluded = swapChain->Present(0, DXGI_PRESENT_TEST) == DXGI_STATUS_OCCLUDED;
    return !windowOccluded;
}

void App::ShutdownPlatform() {
    if (rendererBackendUp) ImGui_ImplDX11_Shutdown();
    if (platformBackendUp) ImGui_ImplWin32_Shutdown();
    rendererBackendUp = platformBackendUp = false;
    if (imguiReady) {
        ImGui::DestroyContext();
        imguiReady = false;
    }
    DestroyMainWindow(*this);
}
