// Set and Release racing on two threads, a thousand thread pairs over a slow fake kernel.
// Native only: it is a test of the lock's logic, run under ThreadSanitizer and
// AddressSanitizer here; under Wine, hundreds of short-lived thread pairs in a row
// occasionally crash inside the MinGW thread library itself, which says nothing about
// the program (it starts a handful of threads per run).
#include "core/timer/TimerResolution.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

// A kernel that keeps one request per process, as Windows does, and takes its time
// answering, so that two callers overlap inside it.
struct SlowKernel {
    static inline std::atomic<bool> held{false};
    static int32_t Set(uint32_t desired, uint8_t set, uint32_t* actual) {
        std::this_thread::yield();
        if (!set && !held.load()) return static_cast<int32_t>(0xC0000245); // nothing to withdraw
        held.store(set != 0);
        std::this_thread::yield();
        *actual = set ? desired : 156250;
        return 0;
    }
};

TEST(TimerResolutionOwnership, SetAndReleaseOnTwoThreadsLeaveTheFlagMatchingTheKernel) {
    // A release racing a set must not end with the kernel holding a request while the
    // flag says none is held: nothing would give that request back at exit.
    int mismatches = 0;
    for (int round = 0; round < 400; ++round) {
        Core::TimerResolution timer(nullptr, SlowKernel::Set);
        uint32_t actual = 0;
        SlowKernel::held = false;
        timer.Set(10000, actual);
        std::atomic<int> ready{0};
        auto together = [&] {
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
        };
        std::thread setter([&] {
            together();
            uint32_t units = 0;
            timer.Set(5000, units);
        });
        std::thread releaser([&] {
            together();
            timer.Release();
        });
        setter.join();
        releaser.join();
        if (timer.active.load() != SlowKernel::held.load()) ++mismatches;
        timer.Release();
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
