// Windows start-up, frame presentation, device recovery and platform teardown.
#include "app/App.h"
#include "app/AppMessages.h"
#include "app/DpiWin32.h"
#include "app/MainWindowWin32.h"

#include <d3d11.h>

#include <utility>

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include "ui/Theme.h"

namespace {
// Which backends came up, so that teardown after a failed start shuts down only those.
bool platformBackendUp = false;
bool rendererBackendUp = false;

// A removed or reset device: every object made from it is dead, the renderer's too.
bool RecreateGraphics(App& app) {
    if (rendererBackendUp) {
        ImGui_ImplDX11_Shutdown();
        rendererBackendUp = false;
    }
    ReleaseGraphics(app);
    if (!CreateGraphics(app)) return false;
    rendererBackendUp = ImGui_ImplDX11_Init(app.device, app.deviceContext);
    return rendererBackendUp;
}
} // namespace

double NowMs() {
    static const double frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

bool App::Initialize(HINSTANCE__* hInstance, bool startMinimized) {
    config = std::make_unique<Core::AppConfig>();
    config->Load();
    profiles = std::make_unique<Core::ProfileStore>();
    profiles->Load();

    if (!CreateMainWindow(*this, hInstance)) return false;
    graphics.recreate = [this] { return RecreateGraphics(*this); };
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
    ApplyDpi(Ui::ScaleForDpi(Dpi::ForWindow(hwnd)));
    platformBackendUp = ImGui_ImplWin32_Init(hwnd);
    if (!platformBackendUp) return false;
    rendererBackendUp = ImGui_ImplDX11_Init(device, deviceContext);
    return rendererBackendUp;
}

void App::ApplyDpi(float scale) {
    Ui::SetDpiScale(scale);
    LoadFonts(Ui::DpiScale());
    Ui::ApplyTheme(Ui::DpiScale());
    // The renderer made its font texture from the old atlas: drop it, and the next frame
    // makes one from the new.
    if (rendererBackendUp) ImGui_ImplDX11_InvalidateDeviceObjects();
}

void App::RenderFrame() {
    if (graphics.Lost()) return; // the loop waits for the next attempt instead
    const double frameStart = NowMs();
    PollUpdateCheck();
    PollElevatedChange();
    PollWorkerFaults();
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
    const double presentStart = NowMs();
    const HRESULT hr = swapChain->Present(1, 0);
    const double presentEnd = NowMs();
    const PresentOutcome outcome = graphics.Report(hr, presentEnd);
    windowOccluded = outcome == PresentOutcome::Occluded;
    frameWaitMs = outcome == PresentOutcome::Shown ? pacer.AfterPresent(frameStart, presentStart, presentEnd) : 0.0;
}

bool App::WindowCanBeSeen() {
    if (IsIconic(hwnd)) return false;
    if (windowOccluded && swapChain != nullptr) {
        windowOccluded = swapChain->Present(0, DXGI_PRESENT_TEST) == DXGI_STATUS_OCCLUDED;
        if (!windowOccluded) MarkDirty(); // seen again: show the state of now
    }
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
    if (windowGoesWithProcess) ReleaseGraphics(*this);
    else DestroyMainWindow(*this);
    if (onWindowGone) std::exchange(onWindowGone, nullptr)();
}
