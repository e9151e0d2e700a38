#include "core/timer/TimerResolution.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

namespace {

// The real ntdll binding: every test here talks to the kernel (or Wine's), so it asserts
// what must hold on any system, not the exact figures one of them reports.

TEST(TimerResolutionWin32, BindsNtdllAndQueriesASaneRange) {
    Core::TimerResolution timer;
    EXPECT_EQ(timer.ntdll, static_cast<void*>(GetModuleHandleW(L"ntdll.dll")));
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), 0u);

    uint32_t coarsest = 0;
    uint32_t finest = 0;
    uint32_t current = 0;
    ASSERT_EQ(timer.queryFn(&coarsest, &finest, &current), 0);
    EXPECT_GE(finest, 1u);
    EXPECT_GE(coarsest, finest);
    EXPECT_GE(current, finest);
    EXPECT_LE(current, coarsest);
}

TEST(TimerResolutionWin32, SetAndReleaseGoThroughTheKernel) {
    Core::TimerResolution timer;
    uint32_t coarsest = 0;
    uint32_t finest = 0;
    uint32_t current = 0;
    ASSERT_EQ(timer.queryFn(&coarsest, &finest, &current), 0);

    uint32_t actual = 0;
    ASSERT_TRUE(timer.Set(5000, actual));
    EXPECT_GE(actual, finest);
    EXPECT_LE(actual, coarsest);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), actual); // what the kernel reported, not 5000

    ASSERT_TRUE(timer.Release());
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), 0u);
}

// Forwards to the real NtSetTimerResolution and counts the calls.
Core::TimerResolution::SetFn realSet = nullptr;
std::atomic<int> kernelCalls{0};
int32_t CountingSet(uint32_t desired, uint8_t set, uint32_t* actual) {
    ++kernelCalls;
    return realSet(desired, set, actual);
}

TEST(TimerResolutionWin32, WithdrawsOnlyWhatItHolds) {
    kernelCalls = 0;
    {
        Core::TimerResolution timer;
        realSet = timer.setFn;
        timer.setFn = CountingSet;

        // The kernel would refuse a withdrawal with nothing registered; no call is made.
        EXPECT_TRUE(timer.Release());
        EXPECT_EQ(kernelCalls.load(), 0);

        uint32_t actual = 0;
        ASSERT_TRUE(timer.Set(10000, actual));
        ASSERT_TRUE(timer.Set(5000, actual)); // replaces the first request
        ASSERT_TRUE(timer.Release());
        EXPECT_TRUE(timer.Release());
        EXPECT_EQ(kernelCalls.load(), 3);

        ASSERT_TRUE(timer.Set(5000, actual)); // left held for the destructor
    }
    EXPECT_EQ(kernelCalls.load(), 5);
    // Withdrawn for real: a further withdrawal finds nothing registered for the process.
    uint32_t reported = 0;
    EXPECT_NE(realSet(0, 0, &reported), 0);
}

TEST(TimerResolutionWin32, ThrottlingOptOutMatchesWhatTheSystemAccepts) {
    // Wine and Windows before 11 may not know the power-throttling class: then the flag
    // says false and nothing else changes. Where the system accepts it, asking again gives
    // the same answer, and the state reads back as "timer resolution never throttled".
    Core::TimerResolution timer;
    EXPECT_EQ(timer.throttlingOptOut, Core::OptOutOfTimerThrottling());

    using GetProcessInformationFn = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD);
    auto getInfo = reinterpret_cast<GetProcessInformationFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProcessInformation")));
    PROCESS_POWER_THROTTLING_STATE state{};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    if (!timer.throttlingOptOut || getInfo == nullptr ||
        !getInfo(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof(state))) {
        GTEST_SKIP() << "power throttling state not available (opt-out "
                     << (timer.throttlingOptOut ? "taken" : "not taken") << ")";
    }
    EXPECT_NE(state.ControlMask & PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION, 0u);
    EXPECT_EQ(state.StateMask & PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION, 0u);
}

} // namespace
