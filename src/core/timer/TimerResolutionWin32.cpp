#include "core/timer/TimerResolution.h"

#include <windows.h>

#include <stdexcept>

namespace Core {

namespace {

// GetProcAddress hands out FARPROC; going through void(*)() keeps -Wcast-function-type
// quiet about a conversion that is exact on x64 (see the function types in the header).
template <typename Fn>
Fn BindExport(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

TimerResolution::TimerResolution() {
    // ntdll is mapped into every process: GetModuleHandleW takes no reference, so there
    // is nothing to free later.
    HMODULE module = GetModuleHandleW(L"ntdll.dll");
    ntdll = module;
    if (module != nullptr) {
        queryFn = BindExport<QueryFn>(module, "NtQueryTimerResolution");
        setFn = BindExport<SetFn>(module, "NtSetTimerResolution");
    }
    if (queryFn == nullptr || setFn == nullptr) {
        throw std::runtime_error("Failed to load NtDll timer functions");
    }
    // Before any request of the run: a request made while throttled may be ignored.
    throttlingOptOut = OptOutOfTimerThrottling();
}

bool OptOutOfTimerThrottling() {
    // SetProcessInformation appeared in Windows 8 and the power-throttling class later
    // still; resolved at run time so the program starts everywhere. Wine and older
    // Windows lack one or the other, which only means there is nothing to opt out of.
    using SetProcessInformationFn = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD);
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return false;
    auto setInfo = BindExport<SetProcessInformationFn>(kernel32, "SetProcessInformation");
    if (setInfo == nullptr) return false;

    // The flag in ControlMask says "this process decides about timer throttling"; a
    // StateMask without it says "do not throttle". The flag in StateMask would ask for
    // throttling instead.
    PROCESS_POWER_THROTTLING_STATE state{};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    state.ControlMask = PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;
    state.StateMask = 0;
    return setInfo(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof(state)) != FALSE;
}

} // namespace Core
