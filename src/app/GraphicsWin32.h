#pragma once
// The window's Direct3D 11 objects: device, context, swap chain and the back buffer's
// render-target view. They are this file's own state (one window, one device), reached
// through these functions only. Main thread only.
#include <windows.h>

#include <cstdint>

struct ID3D11Device;
struct ID3D11DeviceContext;

namespace Graphics {

// Makes the device, the swap chain for wnd and the render-target view; false when no
// device could be made (nothing is then held).
bool Create(HWND wnd);
// Releases them all (the swap chain after leaving full screen); safe when none exist.
void Release();
bool Exists();
ID3D11Device* Device();
ID3D11DeviceContext* Context();
// Drops the render-target view and resizes the swap chain's buffers; returns
// ResizeBuffers' result. RecreateRenderTarget then makes the view again (unless the
// device was lost and made anew, view included).
std::int32_t Resize(UINT width, UINT height);
void RecreateRenderTarget();
// Binds the render target and clears it to the colour (red, green, blue).
void BeginFrame(const float clear[3]);
// Present(1, 0)'s result.
std::int32_t Present();
// Whether the window is still occluded (a present that only tests, showing nothing).
bool StillOccluded();

} // namespace Graphics
