#pragma once
// The process's own timer-resolution request, made through ntdll's
// NtQueryTimerResolution / NtSetTimerResolution.
//
// Threads: Set and Release run on the window thread, the sweep's worker, a crashing
// thread, the console-control thread and the at-exit thread. One lock makes each kernel
// call and the state it leaves one step, so `active` always says what the kernel holds
// (a release racing a set could otherwise leave the kernel holding a request that the
// flag calls withdrawn, and nothing would give it back at exit). The lock is recursive:
// a thread that crashes inside Set runs the restore guard, which releases, on itself.
// `active` and `currentUnits` are atomics read every frame without the lock; Set
// publishes the value before the flag and Release clears the flag before the value, so a
// reader that sees `active` true reads a value that belongs to a held request.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Core {

class TimerResolution {
public:
    // NTSTATUS NtQueryTimerResolution(PULONG coarsest, PULONG finest, PULONG current).
    // All three are 100-ns units; 0 is success.
    using QueryFn = int32_t (*)(uint32_t* coarsest, uint32_t* finest, uint32_t* current);
    // NTSTATUS NtSetTimerResolution(ULONG desired, BOOLEAN set, PULONG actual).
    // x64 Windows has one calling convention and a 32-bit ULONG, so these plain types
    // match the exports exactly.
    using SetFn = int32_t (*)(uint32_t desired, uint8_t set, uint32_t* actual);

    // Binds the two exports of ntdll and opts the process out of timer-resolution
    // throttling. Throws std::runtime_error("Failed to load NtDll timer functions")
    // when they cannot be found (always so off Windows).
    TimerResolution();
    // Uses the given functions instead; either may be null (then Set fails and Release
    // has nothing to do).
    TimerResolution(QueryFn query, SetFn set) noexcept;
    // Withdraws a request that is still held; a refusal is ignored.
    ~TimerResolution();

    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;

    // Requests desiredUnits. True with actualUnits set to the resolution the kernel
    // reports in force (may be finer than asked); false changes nothing at all.
    bool Set(uint32_t desiredUnits, uint32_t& actualUnits);
    // Withdraws this process's request. True when nothing is held (no kernel call) or
    // the withdrawal succeeded; false when the kernel refused, the request stays held.
    bool Release();

    void* ntdll = nullptr; // module handle, no reference taken, never freed
    QueryFn queryFn = nullptr;
    SetFn setFn = nullptr;
    std::atomic<bool> active{false};
    std::atomic<uint32_t> currentUnits{0}; // reported at the last successful Set; 0 when not held
    // Whether the process was exempted from the timer throttling that Windows 11 applies
    // to hidden or minimised windows (without it such a request may be ignored).
    bool throttlingOptOut = false;

private:
    std::recursive_mutex requestMutex; // held for one kernel call and its bookkeeping
};

// Exempts this process from timer-resolution throttling (Windows 11 may otherwise ignore
// the request of a process whose window is hidden or minimised). False when the system
// does not offer it (older Windows, Wine, not Windows at all) or refused.
bool OptOutOfTimerThrottling();

// The restore guard's withdrawal: nothing when there is no timer, it is unbound or holds
// nothing; otherwise the same withdrawal as Release. Safe to call again and again.
void WithdrawTimerRequest(TimerResolution* timer);

// A restore callback for Core::CrashGuard that withdraws the request of whichever timer
// getTimer returns at the time of the call (null is fine). Allocates nothing when called.
std::function<void()> MakeTimerRestore(std::function<TimerResolution*()> getTimer);

} // namespace Core
