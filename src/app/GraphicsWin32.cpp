// The window's Direct3D 11 objects, kept as this file's own state like the interface
// library's own Win32 + Direct3D 11 example does.
#include "app/GraphicsWin32.h"

#include <d3d11.h>

namespace {

ID3D11Device* device = nullptr;
ID3D11DeviceContext* deviceContext = nullptr;
IDXGISwapChain* swapChain = nullptr;
ID3D11RenderTargetView* renderTargetView = nullptr;

template <typename T>
void ReleaseInto(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

void CreateRenderTarget() {
    ID3D11Texture2D* backBuffer = nullptr;
    swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer));
    if (backBuffer != nullptr) {
        device->CreateRenderTargetView(backBuffer, nullptr, &renderTargetView);
        backBuffer->Release();
    }
}

} // namespace

namespace Graphics {

bool Create(HWND wnd) {
    DXGI_SWAP_CHAIN_DESC sd{};
    sd.BufferCount = 2;
    sd.BufferDesc.RefreshRate = {60, 1};
    sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.OutputWindow = wnd;
    sd.SampleDesc = {1, 0};
    sd.Windowed = TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
    D3D_FEATURE_LEVEL obtained{};
    const HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2,
                                                     D3D11_SDK_VERSION, &sd, &swapChain, &device, &obtained,
                                                     &deviceContext);
    if (FAILED(hr)) return false;
    // Alt+Enter would take the swap chain to exclusive full screen: a utility window has
    // no use for that, and leaving it changes the display mode. The association is made
    // on the factory that created the swap chain.
    IDXGIFactory* factory = nullptr;
    if (SUCCEEDED(swapChain->GetParent(IID_PPV_ARGS(&factory)))) {
        factory->MakeWindowAssociation(wnd, DXGI_MWA_NO_ALT_ENTER);
        factory->Release();
    }
    CreateRenderTarget();
    return true;
}

void Release() {
    ReleaseInto(renderTargetView);
    if (swapChain != nullptr) {
        // A swap chain must not be released while full screen.
        BOOL fullScreen = FALSE;
        if (SUCCEEDED(swapChain->GetFullscreenState(&fullScreen, nullptr)) && fullScreen)
            swapChain->SetFullscreenState(FALSE, nullptr);
    }
    ReleaseInto(swapChain);
    ReleaseInto(deviceContext);
    ReleaseInto(device);
}

bool Exists() { return device != nullptr && swapChain != nullptr; }
ID3D11Device* Device() { return device; }
ID3D11DeviceContext* Context() { return deviceContext; }

std::int32_t Resize(UINT width, UINT height) {
    ReleaseInto(renderTargetView);
    return swapChain->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, 0);
}

void RecreateRenderTarget() {
    if (swapChain != nullptr && renderTargetView == nullptr) CreateRenderTarget();
}

void BeginFrame(const float clear[3]) {
    deviceContext->OMSetRenderTargets(1, &renderTargetView, nullptr);
    const float colour[4] = {clear[0], clear[1], clear[2], 1.0f};
    if (renderTargetView) deviceContext->ClearRenderTargetView(renderTargetView, colour);
}

std::int32_t Present() { return swapChain->Present(1, 0); }

bool StillOccluded() { return swapChain->Present(0, DXGI_PRESENT_TEST) == DXGI_STATUS_OCCLUDED; }

} // namespace Graphics
