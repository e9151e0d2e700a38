#pragma once
// Gives the timer request back however the process ends. The guard hooks one restore
// callback into the unhandled-exception filter, the console control handler list and the
// at-exit list; its destruction runs the callback once more and unhooks what can be
// unhooked (the at-exit entry stays and finds no guard afterwards).
//
// Threads: construction and destruction on the main thread; Handler runs on a crashing
// thread or the system's console-control thread, AtExitHook on the exiting thread. The
// callback itself relies on the timer's atomics; it must be safe to call more than once
// and from any of those threads.
#include <atomic>
#include <functional>

namespace Core {

class CrashGuard {
public:
    explicit CrashGuard(std::function<void()> restore);
    ~CrashGuard();

    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

    // Both the unhandled-exception filter (0 = EXCEPTION_CONTINUE_SEARCH: the system's
    // crash handling goes on and ends the process) and the console control handler
    // (0 = FALSE: the event goes on to the next handler). The argument is ignored.
    static long Handler(void* ignored);
    // Registered with atexit.
    static void AtExitHook();

    std::function<void()> restore; // may be empty
    void* previousFilter = nullptr; // the unhandled-exception filter before ours, or null

    // The installed guard, null when none is. At most one at a time.
    static std::atomic<CrashGuard*> activeGuard;

private:
    static void RunRestore();
    // Platform part: steps 3 and 4 of installation (filter, console handler) and their
    // removal. Natively there is nothing to hook and the previous filter is null.
    static void* InstallSystemHooks();
    static void RemoveSystemHooks(void* previous);
};

} // namespace Core
