#pragma once
// DPI functions of user32 that Windows 10 1507 lacks (they came with 1607), looked up at
// run time so that the program loads everywhere. Where one is absent, the answer falls
// back to the system DPI, which is what such a Windows gives a per-monitor window too.
#include <windows.h>

namespace Dpi {

// Declares per-monitor awareness (v2, else v1, else the 8.1 shcore call, else system
// awareness). The manifest declares the same; this covers a manifest that was stripped.
void DeclareProcessAware();
UINT ForWindow(HWND wnd);
UINT ForSystem();
// The effective DPI of a monitor (shcore's GetDpiForMonitor, Windows 8.1), or the system
// DPI where it cannot be asked.
UINT ForMonitor(HMONITOR monitor);
// AdjustWindowRectExForDpi, or AdjustWindowRectEx (system DPI) where it is missing.
BOOL AdjustRect(RECT* rect, DWORD style, DWORD exStyle, UINT dpi);
// GetSystemMetricsForDpi, or GetSystemMetrics scaled from the system DPI.
int SystemMetric(int index, UINT dpi);

} // namespace Dpi
