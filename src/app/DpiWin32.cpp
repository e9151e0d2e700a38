/*
 * Looks up DPI functions of user32 and shcore at run time. The user32 ones are resolved together
 * into one table on first use. Each wrapper calls the real function when it exists and otherwise
 * falls back to the system DPI, taken from GetDpiForSystem or from the screen's device context.
 */
#include "app/DpiWin32.h"

namespace Dpi {

namespace {

// Uses an already loaded module first, else loads it from System32 only; null when the module or
// export is absent, so each caller checks it.
template <typename Fn>
Fn Lookup(const wchar_t* module, const char* name) {
    HMODULE lib = GetModuleHandleW(module);
    if (lib == nullptr) lib = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (lib == nullptr) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

using SetContextFn = BOOL(WINAPI*)(HANDLE);
using ForWindowFn = UINT(WINAPI*)(HWND);
using ForSystemFn = UINT(WINAPI*)();
using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using MetricFn = int(WINAPI*)(int, UINT);
using ShcoreAwarenessFn = HRESULT(WINAPI*)(int);
using MonitorDpiFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

struct User32 {
    SetContextFn setContext = Lookup<SetContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext");
    ForWindowFn forWindow = Lookup<ForWindowFn>(L"user32.dll", "GetDpiForWindow");
    ForSystemFn forSystem = Lookup<ForSystemFn>(L"user32.dll", "GetDpiForSystem");
    AdjustFn adjust = Lookup<AdjustFn>(L"user32.dll", "AdjustWindowRectExForDpi");
    MetricFn metric = Lookup<MetricFn>(L"user32.dll", "GetSystemMetricsForDpi");
};

// Built once, on the first call, as a function-local static.
const User32& Functions() {
    static const User32 fns;
    return fns;
}

// 96 when no screen DC is available or it reports a non-positive value.
UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

} // namespace

void DeclareProcessAware() {
    const User32& f = Functions();
    // The context handles are the documented constants -4 (v2) and -3 (v1).
    if (f.setContext != nullptr) {
        // Per-monitor v2 first, then v1; shcore and the system-aware call are reached only when
        // both fail.
        if (f.setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
        if (f.setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)))) return;
        // Already set (by the manifest): that is the answer Windows gives then.
        if (GetLastError() == ERROR_ACCESS_DENIED) return;
    }
    if (auto shcore = Lookup<ShcoreAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
        if (SUCCEEDED(shcore(2 /* PROCESS_PER_MONITOR_DPI_AWARE */))) return;
    }
    SetProcessDPIAware();
}

UINT ForWindow(HWND wnd) {
    const User32& f = Functions();
    if (f.forWindow != nullptr && wnd != nullptr) {
        const UINT dpi = f.forWindow(wnd);
        // GetDpiForWindow gives 0 for a window it cannot answer for, which drops to the system
        // DPI.
        if (dpi != 0) return dpi;
    }
    return ForSystem();
}

UINT ForSystem() {
    const User32& f = Functions();
    if (f.forSystem != nullptr) return f.forSystem();
    return ScreenDpi();
}

UINT ForMonitor(HMONITOR monitor) {
    // Resolved once in its own static, apart from the user32 table.
    static const auto monitorDpi = Lookup<MonitorDpiFn>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    // Only the horizontal value is used; 0 counts as failure.
    if (monitorDpi != nullptr && monitor != nullptr &&
        SUCCEEDED(monitorDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x != 0)
        return x;
    return ForSystem();
}

BOOL AdjustRect(RECT* rect, DWORD style, DWORD exStyle, UINT dpi) {
    const User32& f = Functions();
    // Passes FALSE: the rectangle never accounts for a menu.
    if (f.adjust != nullptr) return f.adjust(rect, style, FALSE, exStyle, dpi);
    return AdjustWindowRectEx(rect, style, FALSE, exStyle);
}

int SystemMetric(int index, UINT dpi) {
    const User32& f = Functions();
    if (f.metric != nullptr) return f.metric(index, dpi);
    // Scales from the screen DPI, rounding: 20 at 96 DPI becomes 30 at 144.
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(ScreenDpi()));
}

} // namespace Dpi
