#include "core/effect/ElevatedCommand.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

namespace Core {

std::wstring SystemDirectory() {
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

ElevatedResult RunElevated(const ElevatedCommand& command, std::uint32_t waitMs) {
    ElevatedResult result;
    if (command.file.empty()) {
        result.failure = kNoSystemFolder;
        return result;
    }
    // The shell may use COM for the verb; it wants an apartment on the calling thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NOASYNC: the call returns only when the launch is complete (we may be on a thread
    // that ends soon after); NOCLOSEPROCESS: the handle, to wait for reg.exe's exit code.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.hwnd = static_cast<HWND>(command.owner);
    info.lpVerb = command.verb.c_str();
    info.lpFile = command.file.c_str();
    info.lpParameters = command.parameters.c_str();
    info.nShow = SW_HIDE; // reg.exe is a console program: no window flashing up
    if (!ShellExecuteExW(&info)) {
        result.outcome =
            GetLastError() == ERROR_CANCELLED ? ElevatedOutcome::Cancelled : ElevatedOutcome::NotStarted;
    } else if (info.hProcess == nullptr) {
        // Started through something that gives no process handle: it ran, the end is unknown.
        result.outcome = ElevatedOutcome::Done;
    } else {
        DWORD code = 1;
        if (WaitForSingleObject(info.hProcess, waitMs) != WAIT_OBJECT_0) {
            result.outcome = ElevatedOutcome::TimedOut;
        } else {
            GetExitCodeProcess(info.hProcess, &code);
            result.exitCode = code;
            result.outcome = code == 0 ? ElevatedOutcome::Done : ElevatedOutcome::Failed;
        }
        CloseHandle(info.hProcess);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return result;
}

} // namespace Core
