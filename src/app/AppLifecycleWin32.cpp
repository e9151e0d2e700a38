// Windows start-up, the interface library's backends, frame presentation, device
// recovery, the message loop and platform teardown.
#include "app/App.h"
#include "app/AppMessages.h"
#include "app/DpiWin32.h"
#include "app/GraphicsWin32.h"
#include "app/PlatformWin32.h"
#include "ui/Theme.h"

#include <windows.h>

#include <cmath>
#include <utility>

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

namespace {

// Waits for the next message at most ms milliseconds (rounded down, so the wait never
// runs past a frame's due time; the grain is the system timer's).
void WaitForMessages(double ms) {
    if (ms >= 1.0) MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::floor(ms)), QS_ALLINPUT);
}
} // namespace

// A removed or reset device: every object made from it is dead, the renderer's too.
bool App::RecreateGraphics() {
    if (rendererBackendUp) {
        ImGui_ImplDX11_Shutdown();
        rendererBackendUp = false;
    }
    Graphics::Release();
    if (!Graphics::Create(hwnd)) return false;
    rendererBackendUp = ImGui_ImplDX11_Init(Graphics::Device(), Graphics::Context());
    return rendererBackendUp;
}

bool App::Initialize(HINSTANCE__* instance, bool startMinimized) {
    controller.LoadStores();
    if (!CreateMainWindow(instance)) return false;
    graphics.recreate = [this] { return RecreateGraphics(); };
    if (!InitImGui()) return false;
    controller.OnGameEventQueued([wnd = hwnd] { PostMessageW(wnd, WM_GAMEEVENT, 0, 0); });
    controller.Start();
    AddTrayIcon();

    visible = !startMinimized && !controller.Settings().ui_startMinimized;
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
    rendererBackendUp = ImGui_ImplDX11_Init(Graphics::Device(), Graphics::Context());
    return rendererBackendUp;
}

void App::RenderFrame() {
    if (graphics.Lost()) return; // the loop waits for the next attempt instead
    const double frameStart = NowMs();
    controller.PollUpdateCheck();
    controller.PollElevatedChange();
    controller.PollWorkerFaults();
    controller.UpdatePowerState();
    controller.SampleTimer();
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();

    RECT rc{};
    GetClientRect(hwnd, &rc);
    BuildFrame(static_cast<float>(rc.right), static_cast<float>(rc.bottom));
    ImGui::Render();

    const float clear[3] = {Ui::ColBgDeep.x, Ui::ColBgDeep.y, Ui::ColBgDeep.z};
    Graphics::BeginFrame(clear);
    ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
    // Occluded (covered, locked screen): Present returns at once; the loop then waits
    // instead of drawing until the window can be seen again.
    const double presentStart = NowMs();
    const HRESULT hr = Graphics::Present();
    const double presentEnd = NowMs();
    const PresentOutcome outcome = graphics.Report(hr, presentEnd);
    windowOccluded = outcome == PresentOutcome::Occluded;
    framePresented = framePresented || outcome == PresentOutcome::Shown;
    frameWaitMs = outcome == PresentOutcome::Shown ? pacer.AfterPresent(frameStart, presentStart, presentEnd) : 0.0;
}

bool App::WindowCanBeSeen() {
    if (IsIconic(hwnd)) return false;
    if (windowOccluded && Graphics::Exists()) {
        windowOccluded = Graphics::StillOccluded();
        if (!windowOccluded) frames.MarkDirty(); // seen again: show the state of now
    }
    return !windowOccluded;
}

// The visible window draws only when its picture can have changed: after a message, while
// something moves, or when the slow tick finds a change; otherwise it waits for messages
// until the next tick is due.
double App::StepFrames() {
    FrameStep step = frames.Next(NowMs());
    if (step.sample) {
        SampleBetweenFrames();
        frames.Sampled(NowMs());
        step = frames.Next(NowMs());
    }
    if (!step.draw) return std::ceil(step.waitMs);
    RenderFrame();
    frames.Drawn(NowMs(), frameActivity);
    // Present paces the loop when it waits for vertical blank; where it did not, the
    // pacer says how long to wait. Input still wakes the loop at once.
    return frameWaitMs;
}

void App::DrawOnDemand() { WaitForMessages(StepFrames()); }

// The timer paces these frames (the pacer's wait would hold up Windows' own loop).
void App::DrawInsideSizeMove() {
    if (!visible || graphics.Lost() || !WindowCanBeSeen()) return;
    StepFrames();
}

void App::AddTrayIcon() {
    trayRetry.Started(NowMs());
    if (tray->Add(hwnd)) {
        trayRetry.Succeeded();
        return;
    }
    SetTimer(hwnd, kTrayRetryTimer, static_cast<UINT>(std::ceil(trayRetry.Failed(NowMs()))), nullptr);
}

void App::RetryTrayIcon() {
    KillTimer(hwnd, kTrayRetryTimer);
    if (tray->Readd()) {
        trayRetry.Succeeded();
        return;
    }
    // Started hidden and still no icon after a minute: the window comes out, once, so that
    // the user can reach the program at all.
    if (trayRetry.ShowWindowNow(NowMs(), visible)) SetVisible(true);
    SetTimer(hwnd, kTrayRetryTimer, static_cast<UINT>(std::ceil(trayRetry.Failed(NowMs()))), nullptr);
}

void App::Run() {
    acceptsCommands = true; // start-up is complete: commands of other copies may run
    MSG msg{};
    while (!quitRequested) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (msg.message == WM_QUIT) {
                quitRequested = true;
                break;
            }
        }
        if (quitRequested) break;
        if (!visible) {
            WaitMessage(); // hidden in the tray: sleep until a message arrives
        } else if (graphics.Lost()) {
            // No device to draw with: try again after the pause, answering messages meanwhile.
            WaitForMessages(std::ceil(graphics.Poll(NowMs())));
        } else if (!WindowCanBeSeen()) {
            // Minimised or covered: Present would return at once and the loop would spin.
            // Restoring brings messages; the end of an occlusion does not, hence the timeout.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        } else {
            DrawOnDemand();
        }
    }
    // Teardown may still let sent messages in (the tray icon's removal waits on the
    // shell): a command then would act on services half gone, after the last save.
    acceptsCommands = false;
}

void App::ShutdownPlatform() {
    // From here on the window no longer reaches this object: one that outlives it (left to
    // the process) would otherwise hand any later message to freed memory.
    if (hwnd != nullptr) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (rendererBackendUp) ImGui_ImplDX11_Shutdown();
    if (platformBackendUp) ImGui_ImplWin32_Shutdown();
    rendererBackendUp = platformBackendUp = false;
    if (imguiReady) {
        ImGui::DestroyContext();
        imguiReady = false;
    }
    if (windowGoesWithProcess) Graphics::Release();
    else DestroyMainWindow();
    if (onWindowGone) std::exchange(onWindowGone, nullptr)();
}
