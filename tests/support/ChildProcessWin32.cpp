/*
 * Starts a helper executable from the test executable's own folder and waits a bounded time for
 * it. It returns the helper's exit code, or nothing after killing it when the time runs out.
 */
#include "support/ChildProcess.h"

#include <windows.h>

namespace TestNet {

std::optional<int> RunHelper(const std::string& name, const std::vector<std::string>& args,
                             std::chrono::milliseconds timeout) {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path(own);
    // Keeps everything up to the last slash or backslash, then appends the name and ".exe".
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + std::wstring(name.begin(), name.end()) + L".exe";
    // Arguments are plain words (numbers, names): no quoting beyond the path is needed.
    std::wstring commandLine = L"\"" + path + L"\"";
    for (const std::string& a : args) commandLine += L" " + std::wstring(a.begin(), a.end());

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        // Returns 127 when the process cannot be started, the same value the POSIX version returns
        // when spawning fails.
        return 127;
    }
    // Only the process handle is waited on, so the thread handle is closed at once.
    CloseHandle(process.hThread);
    std::optional<int> result;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result = static_cast<int>(code);
    } else {
        TerminateProcess(process.hProcess, 1);
        // Waits for the termination to finish, so the helper is gone before the caller goes on.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hProcess);
    return result;
}

} // namespace TestNet
