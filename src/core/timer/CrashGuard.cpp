#include "core/timer/CrashGuard.h"

#include <cstdlib>
#include <thread>
#include <utility>

namespace Core {

std::atomic<CrashGuard*> CrashGuard::activeGuard{nullptr};

namespace {

// Hooks that are inside the callback right now. The console-control thread can be in
// Handler while the main thread destroys the guard; removal waits for such a call to
// leave before the callback is destroyed, instead of letting it run on freed memory.
std::atomic<int> hooksRunning{0};

// The at-exit entry cannot be removed, so one registration serves every guard of the
// process (AtExitHook looks up the current guard when it runs).
std::atomic<bool> atExitRegistered{false};

} // namespace

CrashGuard::CrashGuard(std::function<void()> restoreCallback) : restore(std::move(restoreCallback)) {
    activeGuard.store(this); // before any hook can fire
    previousFilter = InstallSystemHooks();
    if (!atExitRegistered.exchange(true)) {
        std::atexit(AtExitHook); // a failure would only lose the last line of defence
    }
}

CrashGuard::~CrashGuard() {
    if (restore) restore();
    RemoveSystemHooks(previousFilter);
    activeGuard.store(nullptr);
    // Sequentially consistent with RunRestore: a hook that entered after this point sees
    // no guard, one that entered before is waited for.
    while (hooksRunning.load() != 0) std::this_thread::yield();
    restore = nullptr;
}

void CrashGuard::RunRestore() {
    hooksRunning.fetch_add(1);
    CrashGuard* guard = activeGuard.load();
    if (guard != nullptr && guard->restore) guard->restore();
    hooksRunning.fetch_sub(1);
}

long CrashGuard::Handler(void* /*ignored*/) {
    RunRestore();
    return 0;
}

void CrashGuard::AtExitHook() { RunRestore(); }

} // namespace Core
