#include "core/effect/SleepProbe.h"

#include <windows.h>

#include <vector>

namespace Core {
namespace {

constexpr std::size_t kMaxOutput = 64 * 1024;
constexpr DWORD kPollMs = 20;

// Moves whatever the pipe holds into `output` without blocking: PeekNamedPipe first,
// because a ReadFile on an empty pipe would wait for the writer.
void DrainPipe(HANDLE pipe, std::string& output) {
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0)
            return;
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr) ||
            got == 0)
            return;
        if (output.size() < kMaxOutput)
            output.append(buffer, got < kMaxOutput - output.size() ? got : kMaxOutput - output.size());
    }
}

struct Handle {
    HANDLE value = nullptr;
    ~Handle() {
        if (value != nullptr && value != INVALID_HANDLE_VALUE)
            CloseHandle(value);
    }
};

} // namespace

bool WriteStandardOutput(const std::string& bytes) {
    // A GUI-subsystem process has no console, but the handle its parent passed in
    // STARTUPINFO is still its standard output.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    return WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

ProcessRun RunProbeProcess(const std::wstring& exePath, const std::wstring& arguments,
                           std::uint32_t timeoutMs, const CancelCheck& cancelled) {
    ProcessRun run;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(&readEnd.value, &writeEnd.value, &inheritable, 0))
        return run;
    // Only the child's end is inherited.
    SetHandleInformation(readEnd.value, HANDLE_FLAG_INHERIT, 0);

    // And only that handle: without the list, a child would also inherit every other
    // inheritable handle this process happens to hold.
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listBuffer(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBuffer.data());
    const bool haveList = listSize != 0 && InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                          UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                    &writeEnd.value, sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = haveList ? sizeof(STARTUPINFOEXW) : sizeof(STARTUPINFOW);
    // The helper is a windowed program that never pumps messages: without this, Windows
    // would show the "app starting" cursor for seconds while it measures.
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_FORCEOFFFEEDBACK;
    startup.StartupInfo.hStdInput = nullptr;
    startup.StartupInfo.hStdOutput = writeEnd.value;
    startup.StartupInfo.hStdError = nullptr;
    if (haveList)
        startup.lpAttributeList = list;

    std::wstring commandLine = L"\"" + exePath + L"\" " + arguments; // CreateProcessW may write to it
    PROCESS_INFORMATION process{};
    const DWORD flags = CREATE_NO_WINDOW | (haveList ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL created = CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                                        nullptr, nullptr, &startup.StartupInfo, &process);
    if (haveList)
        DeleteProcThreadAttributeList(list);
    if (!created)
        return run;
    run.started = true;
    CloseHandle(process.hThread);
    Handle child{process.hProcess};
    // Our copy of the write end must go, or the pipe would never report the writer gone.
    CloseHandle(writeEnd.value);
    writeEnd.value = nullptr;

    // Read while waiting, so a child that writes more than the pipe's buffer never blocks.
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        DrainPipe(readEnd.value, run.output);
        if (WaitForSingleObject(child.value, kPollMs) == WAIT_OBJECT_0)
            break;
        if (cancelled && cancelled()) {
            run.cancelled = true;
            break;
        }
        if (GetTickCount64() - start >= timeoutMs) {
            run.timedOut = true;
            break;
        }
    }
    if (run.cancelled || run.timedOut) {
        TerminateProcess(child.value, 1);
        WaitForSingleObject(child.value, 5000);
    }
    DrainPipe(readEnd.value, run.output);
    DWORD code = 0;
    GetExitCodeProcess(child.value, &code);
    run.exitCode = code;
    return run;
}

std::wstring CurrentExecutablePath() {
    // Grow the buffer until the whole path fits (long paths exceed MAX_PATH).
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace Core
