#include "core/timer/CrashGuard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

struct ChildRun {
    bool started = false;
    bool finished = false; // false: killed after the time limit
    DWORD exitCode = 0;
    std::vector<std::string> lines; // the child's own lines, without the "child: " prefix
};

std::wstring HelperPath() {
    wchar_t self[MAX_PATH];
    const DWORD len = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, len);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"GuardChildWin32.exe";
}

// Starts the helper with its stdout on a pipe and collects it until the child has ended
// (60 s at most, then it is killed). Polling instead of a blocking read: a crash handler
// started for the child may inherit the pipe and keep it open after the child is gone.
ChildRun RunChild(const std::wstring& scenario, DWORD extraFlags = 0) {
    ChildRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = L"\"" + HelperPath() + L"\" " + scenario;
    PROCESS_INFORMATION process{};
    run.started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, extraFlags,
                                 nullptr, nullptr, &startup, &process) != FALSE;
    CloseHandle(writeEnd);
    if (!run.started) {
        CloseHandle(readEnd);
        return run;
    }

    std::string output;
    auto drain = [&] {
        DWORD available = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) || got == 0) break;
            output.append(buffer, got);
        }
    };
    const ULONGLONG deadline = GetTickCount64() + 60000;
    for (;;) {
        drain();
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
            run.finished = true;
            break;
        }
        if (GetTickCount64() > deadline) {
            TerminateProcess(process.hProcess, 0xDEAD);
            WaitForSingleObject(process.hProcess, 5000);
            break;
        }
    }
    drain();
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);

    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("child: ", 0) == 0) run.lines.push_back(line.substr(7));
    }
    return run;
}

TEST(CrashGuardWin32, NormalTeardownWithdrawsExactlyOnce) {
    const ChildRun run = RunChild(L"teardown");
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    // The guard's last callback withdraws; the timer's own destruction and the at-exit
    // hook then find nothing to do.
    EXPECT_THAT(run.lines, ElementsAre("set ok", "restore kernel-calls=1 active=0", "after guard: not held",
                                       "timer destroyed kernel-calls=0", "end"));
}

TEST(CrashGuardWin32, UnhandledExceptionWithdrawsBeforeTheProcessDies) {
    for (const wchar_t* scenario : {L"crash", L"crash-thread"}) {
        SCOPED_TRACE(scenario);
        const ChildRun run = RunChild(scenario);
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0u);
        EXPECT_THAT(run.lines, ElementsAre("set ok", "crashing", "restore kernel-calls=1 active=0"));
    }
}

TEST(CrashGuardWin32, UnhandledExceptionWithNothingHeldMakesNoKernelCall) {
    const ChildRun run = RunChild(L"crash-idle");
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0u);
    EXPECT_THAT(run.lines, ElementsAre("crashing", "restore kernel-calls=0 active=0"));
}

TEST(CrashGuardWin32, AtExitListRestoresOnlyWhileTheGuardIsInstalled) {
    const ChildRun installed = RunChild(L"installed-exit");
    ASSERT_TRUE(installed.finished);
    EXPECT_EQ(installed.exitCode, 0u);
    EXPECT_THAT(installed.lines, ElementsAre("set ok", "exiting", "restore kernel-calls=1 active=0"));

    // Removed before the request: its removal found nothing held, and the hook that is
    // still registered does nothing when the process leaves.
    const ChildRun removed = RunChild(L"removed-exit");
    ASSERT_TRUE(removed.finished);
    EXPECT_EQ(removed.exitCode, 0u);
    EXPECT_THAT(removed.lines, ElementsAre("restore kernel-calls=0 active=0", "set ok", "exiting"));
}

TEST(CrashGuardWin32, EmptyCallbackLetsTheCrashThroughSilently) {
    const ChildRun run = RunChild(L"empty");
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0u);
    EXPECT_THAT(run.lines, ElementsAre("set ok", "crashing"));
}

TEST(CrashGuardWin32, ConsoleControlEventWithdrawsAndPassesTheEventOn) {
    const ChildRun run = RunChild(L"ctrl-c");
    ASSERT_TRUE(run.finished);
    for (const std::string& line : run.lines) {
        if (line.rfind("no console event", 0) == 0) GTEST_SKIP() << "no console for the event: " << line;
    }
    // Passed on: the default handler ended the child during its 30 s wait, so it never
    // said "still running" (its exit code is STATUS_CONTROL_C_EXIT on Windows, 0 in Wine).
    EXPECT_THAT(run.lines, ElementsAre("set ok", "restore kernel-calls=1 active=0"));
    EXPECT_NE(run.exitCode, 4u);
}

// In-process: the hooks really are the system's. The filter in place while a guard is
// installed runs the callback and lets the search continue; removal puts back the filter
// that was there before.
TEST(CrashGuardWin32, InstallsAndRemovesTheExceptionFilter) {
    static int previousCalls = 0;
    LPTOP_LEVEL_EXCEPTION_FILTER previous = [](EXCEPTION_POINTERS*) -> LONG {
        ++previousCalls;
        return EXCEPTION_CONTINUE_SEARCH;
    };
    LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(previous);
    int runs = 0;
    {
        Core::CrashGuard guard([&runs] { ++runs; });
        EXPECT_EQ(guard.previousFilter, reinterpret_cast<void*>(previous));
        LPTOP_LEVEL_EXCEPTION_FILTER installed = SetUnhandledExceptionFilter(nullptr);
        SetUnhandledExceptionFilter(installed);
        ASSERT_NE(installed, nullptr);
        ASSERT_NE(installed, previous);
        EXPECT_EQ(installed(nullptr), EXCEPTION_CONTINUE_SEARCH);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(previousCalls, 0); // the earlier filter is not chained
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(SetUnhandledExceptionFilter(original), previous);
}

} // namespace
