// A start with a command: hand it to the copy that runs (starting one when none does),
// print the answer on the console the command came from, exit with its code.
#include "app/CommandWin32.h"
#include "app/WindowNames.h"
#include "core/AppVersion.h"

#include "core/command/CommandLine.h"
#include "core/command/CommandMessage.h"
#include "core/command/CommandOutput.h"
#include "core/command/CommandStatus.h"
#include "core/config/AppData.h"
#include "core/effect/SleepProbe.h"
#include "core/text/TextConvert.h"

#include <windows.h>

#include <exception>
#include <string>

namespace {

constexpr unsigned kWaitForRunningMs = 10000; // a copy that is starting: its window comes soon
constexpr unsigned kWaitForStartedMs = 30000; // a copy started here (a cold start at logon)
constexpr unsigned kPollMs = 100;

std::string answerText; // what the running copy sent to the answer window (main thread)

// Output goes where the command came from: a file or pipe the std handle names (a
// redirection, or a launcher reading it; Wine also maps a Unix pipe or file there), else
// the console of the parent (cmd, PowerShell), else nowhere. It is plain ASCII, which every
// code page a script may decode it with reads alike (CommandOutput.h).
void Print(DWORD stdHandle, const std::string& text) {
    const std::string ascii = Core::AsciiOutput(text);
    HANDLE handle = GetStdHandle(stdHandle);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        const DWORD type = GetFileType(handle);
        if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
            DWORD written = 0;
            WriteFile(handle, ascii.data(), static_cast<DWORD>(ascii.size()), &written, nullptr);
            return;
        }
    }
    // A GUI program has no console of its own: borrow the parent's, once.
    static const HANDLE console = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return INVALID_HANDLE_VALUE;
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    }();
    if (console == INVALID_HANDLE_VALUE)
        return;
    const std::wstring wide = Core::Utf8ToWide(ascii);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

LRESULT CALLBACK AnswerWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_COPYDATA)
        return DefWindowProcW(wnd, msg, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data == nullptr || data->dwData != Core::kAnswerDataTag || data->cbData > Core::kMaxAnswerBytes ||
        (data->lpData == nullptr && data->cbData != 0))
        return FALSE;
    answerText.assign(static_cast<const char*>(data->lpData), data->cbData);
    return TRUE;
}

// A message-only window: never shown, never found by FindWindow, but reachable by handle.
class AnswerWindow {
public:
    AnswerWindow() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &AnswerWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kCommandAnswerClass;
        RegisterClassExW(&wc);
        wnd = CreateWindowExW(0, kCommandAnswerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                              nullptr);
        // An elevated sender hears a normal copy's answer only when it lets it through.
        if (wnd != nullptr && ProcessRunsElevated())
            ChangeWindowMessageFilterEx(wnd, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
    }
    ~AnswerWindow() {
        if (wnd != nullptr)
            DestroyWindow(wnd);
        UnregisterClassW(kCommandAnswerClass, GetModuleHandleW(nullptr));
    }
    AnswerWindow(const AnswerWindow&) = delete;
    AnswerWindow& operator=(const AnswerWindow&) = delete;
    HWND wnd = nullptr;
};

// A copy of this session, running or starting (its window may not exist yet).
bool CopyExists() {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kSingleInstanceMutex);
    if (mutex == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED; // held by a process this one may not open
    CloseHandle(mutex);
    return true;
}

// One hand-over. kCommandStarting when the copy asks to be asked again.
Core::CommandAnswer SendOnce(HWND target, const Core::Command& command, HWND answerWnd) {
    // As at a plain second start: the running copy may want the foreground, and only this
    // process (just started by the user) can pass that right on.
    DWORD processId = 0;
    GetWindowThreadProcessId(target, &processId);
    if (processId != 0)
        AllowSetForegroundWindow(processId);

    const std::string bytes = Core::EncodeCommand(command);
    COPYDATASTRUCT data{};
    data.dwData = Core::kCommandDataTag;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = const_cast<char*>(bytes.data());
    answerText.clear();
    DWORD_PTR result = 0;
    // No SMTO_BLOCK: the answer line arrives as a sent message while this call waits.
    if (SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(answerWnd),
                            reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kCommandSendTimeoutMs,
                            &result) == 0)
        return {Core::kCommandNoAnswer, "Quorvane did not answer"};
    const auto code = Core::DecodeCommandResult(static_cast<std::intptr_t>(result));
    if (!code)
        return {Core::kCommandNoAnswer, "The running Quorvane does not take commands (an older version?)"};
    return {*code, answerText};
}

// Starts Quorvane itself, plain (or hidden): the command follows once its window is up.
// It outlives this process, so it leaves a launcher's job when the job allows that, and
// takes none of this process's handles. Nor does it take what suits a short command but
// not a copy that runs all session: it runs at normal priority (a scheduled task starts
// below normal, and a child would inherit that) and in its own folder, not the caller's
// (a game launcher's folder would stay in use as long as the copy runs).
HANDLE StartCopy(bool minimized) {
    const std::wstring exe = Core::CurrentExecutablePath();
    std::wstring line = L"\"" + exe + L"\"" + (minimized ? L" --minimized" : L"");
    const std::size_t slash = exe.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : exe.substr(0, slash + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES; // none: a redirected output stays this process's
    PROCESS_INFORMATION info{};
    for (const DWORD flags : {static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB), static_cast<DWORD>(0)}) {
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, flags | NORMAL_PRIORITY_CLASS, nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
            CloseHandle(info.hThread);
            return info.hProcess;
        }
    }
    return nullptr;
}

// Hands the command over, waiting up to waitMs for a copy's window and its start-up.
Core::CommandAnswer Deliver(const Core::Command& command, unsigned waitMs, HANDLE startedCopy) {
    const AnswerWindow answer;
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    do {
        if (HWND target = FindWindowW(kMainWindowClass, nullptr)) {
            const Core::CommandAnswer reply = SendOnce(target, command, answer.wnd);
            if (reply.code != Core::kCommandStarting)
                return reply;
        } else if (startedCopy != nullptr && WaitForSingleObject(startedCopy, 0) == WAIT_OBJECT_0 &&
                   !CopyExists()) {
            return {Core::kCommandNoAnswer, "Quorvane ended before it could take the command"};
        }
        Sleep(kPollMs);
    } while (GetTickCount64() < deadline);
    return {Core::kCommandNoAnswer, "Quorvane did not answer"};
}

// --status with no copy running: a look at the timer that requests nothing.
Core::CommandAnswer StatusWithoutCopy() {
    Core::TimerStatus status;
    status.version = kAppVersion;
    try {
        const Core::TimerResolution timer; // holds nothing, so its end withdraws nothing
        Core::QueryTimerInto(timer.queryFn, status);
    } catch (const std::exception&) {
        // ntdll without the timer calls: the three values stay null.
    }
    status.gamingMode = Core::StoredGamingMode(Core::GetAppDataDirectory());
    return {status.queried ? Core::kCommandDone : Core::kCommandRefused, Core::FormatStatusJson(status)};
}

Core::CommandAnswer Run(const Core::ParsedCommandLine& parsed) {
    const Core::Command& command = parsed.command;
    if (FindWindowW(kMainWindowClass, nullptr) != nullptr || CopyExists())
        return Deliver(command, kWaitForRunningMs, nullptr);
    if (command.kind == Core::CommandKind::Status)
        return StatusWithoutCopy();
    // Two commands at once may both start a copy here; the second then hands over to the
    // first as any second start does (a hidden one leaves its window hidden), and both
    // commands run.
    HANDLE copy = StartCopy(parsed.minimized);
    if (copy == nullptr)
        return {Core::kCommandNoAnswer, "Quorvane could not be started"};
    const Core::CommandAnswer answer = Deliver(command, kWaitForStartedMs, copy);
    CloseHandle(copy);
    return answer;
}

} // namespace

bool ProcessRunsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                          elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

std::optional<int> RunCommandLine(const wchar_t* commandLine) {
    const Core::ParsedCommandLine parsed = Core::ParseCommandLine(commandLine != nullptr ? commandLine : L"");
    switch (parsed.action) {
    case Core::ParsedCommandLine::Action::None:
        return std::nullopt;
    case Core::ParsedCommandLine::Action::Help:
        Print(STD_OUTPUT_HANDLE, Core::CommandHelpText());
        return 0;
    case Core::ParsedCommandLine::Action::Error:
        Print(STD_ERROR_HANDLE, "Quorvane: " + parsed.error + "\r\n");
        return Core::kCommandBadArguments;
    case Core::ParsedCommandLine::Action::Run:
        break;
    }
    const Core::CommandAnswer answer = Run(parsed);
    if (!answer.text.empty())
        Print(answer.code == Core::kCommandDone ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
              (answer.code == Core::kCommandDone ? "" : "Quorvane: ") + answer.text + "\r\n");
    return answer.code;
}
