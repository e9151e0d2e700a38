// Child process for the restore-guard tests under Wine/Windows. It binds the real ntdll
// timer, installs the guard with a restore callback that withdraws the request and says
// so on stdout, then ends the way argv[1] asks. Every line starts with "child:" so the
// parent can tell it from anything a crash handler may print.
#include "core/timer/CrashGuard.h"
#include "core/timer/TimerResolution.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

Core::TimerResolution* timer = nullptr;
Core::TimerResolution::SetFn realSet = nullptr;
std::atomic<int> kernelCalls{0};

// Counts the calls that reach NtSetTimerResolution, so the parent can see that a hook
// with nothing held makes none.
int32_t CountingSet(uint32_t desired, uint8_t set, uint32_t* actual) {
    ++kernelCalls;
    return realSet(desired, set, actual);
}

void Say(const char* line) {
    std::printf("child: %s\n", line);
    std::fflush(stdout); // a crash or ExitProcess must not lose it
}

void Restore() {
    const int before = kernelCalls.load();
    Core::WithdrawTimerRequest(timer);
    std::printf("child: restore kernel-calls=%d active=%d\n", kernelCalls.load() - before,
                timer->active.load() ? 1 : 0);
    std::fflush(stdout);
}

void HoldRequest() {
    uint32_t actual = 0;
    Say(timer->Set(5000, actual) ? "set ok" : "set refused");
}

[[noreturn]] void Crash() {
    Say("crashing");
    volatile int* volatile target = nullptr;
    *target = 0; // access violation: no handler of ours catches it
    std::abort(); // not reached
}

} // namespace

int main(int argc, char** argv) {
    // No error box for the crash scenarios (the test prefix also turns off Wine's dialog).
    SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    if (argc < 2) return 2;
    const char* scenario = argv[1];

    timer = new Core::TimerResolution(); // leaked on purpose in the exit scenarios
    realSet = timer->setFn;
    timer->setFn = CountingSet;

    if (std::strcmp(scenario, "teardown") == 0) {
        auto* guard = new Core::CrashGuard(Restore);
        HoldRequest();
        delete guard;
        Say(timer->active ? "after guard: held" : "after guard: not held");
        const int before = kernelCalls.load();
        delete timer;
        std::printf("child: timer destroyed kernel-calls=%d\n", kernelCalls.load() - before);
        Say("end");
        return 0;
    }
    if (std::strcmp(scenario, "crash") == 0 || std::strcmp(scenario, "crash-idle") == 0) {
        new Core::CrashGuard(Restore);
        if (std::strcmp(scenario, "crash") == 0) HoldRequest();
        Crash();
    }
    if (std::strcmp(scenario, "crash-thread") == 0) {
        new Core::CrashGuard(Restore);
        HoldRequest();
        std::thread worker(Crash);
        worker.join();
        return 0; // not reached: the crash ends the process
    }
    if (std::strcmp(scenario, "installed-exit") == 0 || std::strcmp(scenario, "removed-exit") == 0) {
        auto* guard = new Core::CrashGuard(Restore);
        if (std::strcmp(scenario, "removed-exit") == 0) delete guard;
        HoldRequest();
        Say("exiting");
        std::exit(0); // through the at-exit list, without tearing anything down
    }
    if (std::strcmp(scenario, "empty") == 0) {
        new Core::CrashGuard(std::function<void()>());
        HoldRequest();
        Crash();
    }
    if (std::strcmp(scenario, "ctrl-c") == 0) {
        new Core::CrashGuard(Restore);
        HoldRequest();
        // A console of its own, so the event reaches this process only (a test runner
        // often has none, and must not get the event if it has). stdout stays the pipe.
        FreeConsole();
        SetConsoleCtrlHandler(nullptr, FALSE); // Ctrl+C processing on
        if (!AllocConsole() || !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
            std::printf("child: no console event (%lu)\n", GetLastError());
            std::fflush(stdout);
            return 3;
        }
        // The guard withdraws and passes the event on; the default handler then ends
        // the process with STATUS_CONTROL_C_EXIT.
        Sleep(30000);
        Say("still running");
        return 4;
    }
    return 2;
}
