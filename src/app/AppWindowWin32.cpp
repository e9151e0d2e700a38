// Main window, Direct3D 11 device and window procedure.
#include "app/App.h"
#include "app/AppMessages.h"

#include <windows.h>
#include <d3d11.h>
#include <dwmapi.h>

#include <imgui.h>
#include <imgui_impl_win32.h>

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

constexpr wchar_t kClassName[] = L"QuorvaneWnd";
constexpr int kWindowWidth = 936;
constexpr int kWindowHeight = 679;

// The shell broadcasts this when the taskbar is created: at logon after we started, and
// after Explorer restarts. The tray icon is added again then.
UINT TaskbarCreatedMessage() {
    static const UINT msg = RegisterWindowMessageW(L"TaskbarCreated");
    return msg;
}

void CreateRenderTarget(App& app) {
    ID3D11Texture2D* backBuffer = nullptr;
    app.swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer));
    if (backBuffer != nullptr) {
        app.device->CreateRenderTargetView(backBuffer, nullptr, &app.renderTargetView);
        backBuffer->Release();
    }
}

} // namespace

bool CreateMainWindow(App& app, HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(&App::WndProc);
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
    if (wc.hIcon == nullptr) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(15, 17, 23));
    wc.lpszClassName = kClassName;
    if (RegisterClassExW(&wc) == 0) return false;

    const int x = app.config->ui_windowX < 0 ? CW_USEDEFAULT : app.config->ui_windowX;
    const int y = app.config->ui_windowY < 0 ? CW_USEDEFAULT : app.config->ui_windowY;
    app.hwnd = CreateWindowExW(0, kClassName, L"Quorvane", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                               x, y, kWindowWidth, kWindowHeight, nullptr, nullptr, instance, &app);
    if (app.hwnd == nullptr) return false;
    TaskbarCreatedMessage();

    const BOOL dark = TRUE;
    DwmSetWindowAttribute(app.hwnd, 20 /* DWMWA_USE_IMMERSIVE_DARK_MODE */, &dark, sizeof dark);

    DXGI_SWAP_CHAIN_DESC sd{};
    sd.BufferCount = 2;
    sd.BufferDesc.RefreshRate = {60, 1};
    sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.OutputWindow = app.hwnd;
    sd.SampleDesc = {1, 0};
    sd.Windowed = TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
    D3D_FEATURE_LEVEL obtained{};
    const HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2,
                                                     D3D11_SDK_VERSION, &sd, &app.swapChain, &app.device, &obtained,
                                                     &app.deviceContext);
    if (FAILED(hr)) return false;
    CreateRenderTarget(app);
    return true;
}

void DestroyMainWindow(App& app) {
    if (app.renderTargetView) { app.renderTargetView->Release(); app.renderTargetView = nullptr; }
    if (app.swapChain) { app.swapChain->Release(); app.swapChain = nullptr; }
    if (app.deviceContext) { app.deviceContext->Release(); app.deviceContext = nullptr; }
    if (app.device) { app.device->Release(); app.device = nullptr; }
    if (app.hwnd) {
        DestroyWindow(app.hwnd);
        app.hwnd = nullptr;
    }
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}

std::intptr_t App::WndProc(HWND__* hwnd, unsigned int msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* app = reinterpret_cast<App*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (app != nullptr) return app->HandleMessage(hwnd, msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::intptr_t App::HandleMessage(HWND__* wnd, unsigned int msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (imguiReady && ImGui_ImplWin32_WndProcHandler(wnd, msg, wParam, lParam)) return 1;

    if (msg == TaskbarCreatedMessage() && msg != 0) {
        if (tray) tray->Readd();
        return 0;
    }
    switch (msg) {
    case WM_CLOSE:
        if (config && config->ui_minimizeToTray) {
            visible = false;
            ShowWindow(wnd, SW_HIDE);
        } else {
            RequestQuit();
        }
        return 0;
    case WM_DESTROY:
        RequestQuit();
        return 0;
    case WM_MOVE: {
        RECT r{};
        GetWindowRect(wnd, &r);
        if (config) {
            // Saved at the end of the run, not here.
            config->ui_windowX = r.left;
            config->ui_windowY = r.top;
        }
        return 0;
    }
    case WM_SIZE:
        if (device == nullptr || wParam == SIZE_MINIMIZED) return 0;
        if (renderTargetView) { renderTargetView->Release(); renderTargetView = nullptr; }
        swapChain->ResizeBuffers(0, LOWORD(lParam), HIWORD(lParam), DXGI_FORMAT_UNKNOWN, 0);
        CreateRenderTarget(*this);
        return 0;
    case WM_GETMINMAXINFO: {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
        mmi->ptMinTrackSize = {640, 480};
        return 0;
    }
    case WM_TRAYICON:
        if (LOWORD(lParam) == WM_LBUTTONDBLCLK) SetVisible(!visible);
        else if (LOWORD(lParam) == WM_RBUTTONUP && tray) tray->ShowMenu(wnd, visible);
        return 0;
    case WM_SHOWEXISTING:
        SetVisible(true);
        return 0;
    case WM_GAMEEVENT:
        DrainGameEvents();
        return 0;
    case WM_POWERBROADCAST:
        // Also while hidden in the tray, when no frame polls the power source.
        if (wParam == PBT_APMPOWERSTATUSCHANGE) UpdatePowerState();
        return TRUE;
    default:
        return DefWindowProcW(wnd, msg, wParam, lParam);
    }
}

void App::SetVisible(bool show) {
    visible = show;
    if (!show) {
        ShowWindow(hwnd, SW_HIDE);
        return;
    }
    ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd);
    BringWindowToTop(hwnd);
}

void App::RequestQuit() {
    quitRequested.exchange(true);
    PostQuitMessage(0);
}
