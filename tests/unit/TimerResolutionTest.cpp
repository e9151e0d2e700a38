#include "core/timer/TimerResolution.h"
#include "core/timer/TimerUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// A stand-in for NtSetTimerResolution: records every call and answers with the status
// and reported resolution the test chose. Atomics, because the threading test calls it
// from two threads.
struct FakeKernel {
    static inline std::atomic<int> calls{0};
    static inline std::atomic<uint32_t> lastDesired{0};
    static inline std::atomic<int> lastSetFlag{-1};
    static inline std::atomic<int32_t> status{0};
    static inline std::atomic<uint32_t> reported{0}; // 0: report the desired value

    static void Reset() {
        calls = 0;
        lastDesired = 0;
        lastSetFlag = -1;
        status = 0;
        reported = 0;
    }

    static int32_t Set(uint32_t desired, uint8_t set, uint32_t* actual) {
        ++calls;
        lastDesired = desired;
        lastSetFlag = set;
        if (status != 0) return status;
        const uint32_t answer = reported.load();
        *actual = answer != 0 ? answer : desired;
        return 0;
    }

    static int32_t Query(uint32_t* coarsest, uint32_t* finest, uint32_t* current) {
        *coarsest = 156250;
        *finest = 5000;
        *current = 10000;
        return 0;
    }
};

constexpr int32_t kRefused = static_cast<int32_t>(0xC0000245);

class TimerResolutionTest : public ::testing::Test {
protected:
    void SetUp() override { FakeKernel::Reset(); }
};

// The two ways the interface shows these numbers.
std::string ShownAsMs(double ms) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", ms);
    return text;
}

std::string ShownAsHz(double hz) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f", hz);
    return text;
}

TEST(TimerUnits, ConvertBetweenMillisecondsUnitsAndRate) {
    static_assert(Core::MsToUnits(0.5) == 5000); // usable in constant expressions

    const struct { double ms; uint32_t units; } toUnits[] = {
        {0.5, 5000}, {1.0, 10000}, {0.1234567, 1235}, {15.625, 156250},
        {0.0, 0}, {0.00005, 1}, {0.00004, 0},
    };
    for (const auto& c : toUnits) EXPECT_EQ(Core::MsToUnits(c.ms), c.units) << c.ms;

    const struct { uint32_t units; const char* shown; } toMs[] = {
        {5000, "0.500"}, {9765, "0.977"}, {10000, "1.000"}, {156250, "15.625"},
    };
    for (const auto& c : toMs) EXPECT_EQ(ShownAsMs(Core::UnitsToMs(c.units)), c.shown) << c.units;

    const struct { uint32_t units; double hz; const char* shown; } rates[] = {
        {5000, 2000.0, "2000"}, {10000, 1000.0, "1000"}, {156250, 64.0, "64"}, {0, 0.0, "0"},
    };
    for (const auto& c : rates) {
        EXPECT_EQ(Core::InterruptRateHz(c.units), c.hz) << c.units;
        EXPECT_EQ(ShownAsHz(Core::InterruptRateHz(c.units)), c.shown) << c.units;
    }
}

TEST(TimerUnits, OutOfRangeMillisecondsStayDefined) {
    // Negative values keep the low 32 bits of the signed result, as the kernel gets them.
    EXPECT_EQ(Core::MsToUnits(-1.0), static_cast<uint32_t>(-9999));
    // 2^32 units wrap to their low bits.
    EXPECT_EQ(Core::MsToUnits(429496.7296), 0u);
    // Beyond the 64-bit range and NaN: defined answers instead of undefined conversions.
    EXPECT_EQ(Core::MsToUnits(1e300), 0xFFFFFFFFu);
    EXPECT_EQ(Core::MsToUnits(-1e300), 0u);
    EXPECT_EQ(Core::MsToUnits(std::numeric_limits<double>::infinity()), 0xFFFFFFFFu);
    EXPECT_EQ(Core::MsToUnits(std::nan("")), 0u);
}

TEST_F(TimerResolutionTest, SetHoldsTheReportedResolution) {
    Core::TimerResolution timer(FakeKernel::Query, FakeKernel::Set);
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), 0u);

    FakeKernel::reported = 4880; // another process holds something finer
    uint32_t actual = 0;
    ASSERT_TRUE(timer.Set(5000, actual));
    EXPECT_EQ(FakeKernel::lastDesired.load(), 5000u);
    EXPECT_EQ(FakeKernel::lastSetFlag.load(), 1);
    EXPECT_EQ(actual, 4880u);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), 4880u); // the reported value, never the requested one

    FakeKernel::reported = 0;
    ASSERT_TRUE(timer.Set(10000, actual));
    EXPECT_EQ(actual, 10000u);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), 10000u);
}

TEST_F(TimerResolutionTest, RefusedSetChangesNothing) {
    for (const bool heldBefore : {false, true}) {
        SCOPED_TRACE(heldBefore ? "held" : "not held");
        FakeKernel::Reset();
        Core::TimerResolution timer(FakeKernel::Query, FakeKernel::Set);
        uint32_t actual = 0;
        if (heldBefore) {
            ASSERT_TRUE(timer.Set(10000, actual));
        }

        FakeKernel::status = kRefused;
        actual = 777;
        EXPECT_FALSE(timer.Set(5000, actual));
        EXPECT_EQ(actual, 777u);
        EXPECT_EQ(timer.active.load(), heldBefore);
        EXPECT_EQ(timer.currentUnits.load(), heldBefore ? 10000u : 0u);
        FakeKernel::status = 0;
    }
}

TEST_F(TimerResolutionTest, ReleaseWithdrawsOnlyWhatIsHeld) {
    Core::TimerResolution timer(FakeKernel::Query, FakeKernel::Set);
    EXPECT_TRUE(timer.Release()); // nothing held: no kernel call
    EXPECT_EQ(FakeKernel::calls.load(), 0);

    uint32_t actual = 0;
    ASSERT_TRUE(timer.Set(5000, actual));
    ASSERT_TRUE(timer.Release());
    EXPECT_EQ(FakeKernel::calls.load(), 2);
    EXPECT_EQ(FakeKernel::lastDesired.load(), 0u);
    EXPECT_EQ(FakeKernel::lastSetFlag.load(), 0);
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), 0u);

    EXPECT_TRUE(timer.Release()); // already withdrawn: again no call
    EXPECT_EQ(FakeKernel::calls.load(), 2);
}

TEST_F(TimerResolutionTest, RefusedReleaseKeepsTheRequestHeld) {
    Core::TimerResolution timer(FakeKernel::Query, FakeKernel::Set);
    uint32_t actual = 0;
    ASSERT_TRUE(timer.Set(5000, actual));

    FakeKernel::status = kRefused;
    EXPECT_FALSE(timer.Release());
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), 5000u);

    FakeKernel::status = 0; // a later attempt still finds it held
    EXPECT_TRUE(timer.Release());
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(FakeKernel::calls.load(), 3);
}

TEST_F(TimerResolutionTest, DestructionWithdrawsAHeldRequestOnce) {
    {
        Core::TimerResolution timer(FakeKernel::Query, FakeKernel::Set);
    }
    EXPECT_EQ(FakeKernel::calls.load(), 0); // nothing held, nothing to withdraw

    {
        Core::TimerResolution timer(FakeKernel::Query, FakeKernel::Set);
        uint32_t actual = 0;
        ASSERT_TRUE(timer.Set(5000, actual));
    }
    EXPECT_EQ(FakeKernel::calls.load(), 2);
    EXPECT_EQ(FakeKernel::lastSetFlag.load(), 0);

    FakeKernel::Reset();
    {
        Core::TimerResolution timer(FakeKernel::Query, FakeKernel::Set);
        uint32_t actual = 0;
        ASSERT_TRUE(timer.Set(5000, actual));
        FakeKernel::status = kRefused; // refused at the end: ignored, no retry
    }
    EXPECT_EQ(FakeKernel::calls.load(), 2);
}

TEST_F(TimerResolutionTest, UnboundTimerNeitherSetsNorCalls) {
    Core::TimerResolution timer(nullptr, nullptr);
    uint32_t actual = 42;
    EXPECT_FALSE(timer.Set(5000, actual));
    EXPECT_EQ(actual, 42u);
    EXPECT_TRUE(timer.Release());
    EXPECT_FALSE(timer.active);
}

TEST_F(TimerResolutionTest, WithdrawalForTheGuardIsSafeInEveryState) {
    Core::WithdrawTimerRequest(nullptr);
    Core::TimerResolution unbound(nullptr, nullptr);
    Core::WithdrawTimerRequest(&unbound);

    Core::TimerResolution timer(FakeKernel::Query, FakeKernel::Set);
    Core::TimerResolution* current = nullptr;
    const auto restore = Core::MakeTimerRestore([&current] { return current; });
    restore(); // no timer yet
    current = &timer;
    restore(); // nothing held
    EXPECT_EQ(FakeKernel::calls.load(), 0);

    uint32_t actual = 0;
    ASSERT_TRUE(timer.Set(5000, actual));
    FakeKernel::status = kRefused;
    restore();
    EXPECT_TRUE(timer.active); // refused: still held for the next attempt
    FakeKernel::status = 0;
    restore();
    restore();
    EXPECT_EQ(FakeKernel::calls.load(), 3); // set, refused withdrawal, withdrawal; then idle
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(timer.currentUnits.load(), 0u);

    EXPECT_NO_THROW(Core::MakeTimerRestore(nullptr)());
}

TEST_F(TimerResolutionTest, ConcurrentCallersAndReaderStayRaceFree) {
    // Run under ThreadSanitizer: callers on two threads plus a frame-like reader, no lock.
    Core::TimerResolution timer(FakeKernel::Query, FakeKernel::Set);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        uint64_t seen = 0;
        while (!stop) {
            if (timer.active) seen += timer.currentUnits;
        }
        (void)seen;
    });
    auto caller = [&](uint32_t units) {
        for (int i = 0; i < 2000; ++i) {
            uint32_t actual = 0;
            timer.Set(units, actual);
            timer.Release();
        }
    };
    std::thread a(caller, 5000u);
    std::thread b(caller, 10000u);
    a.join();
    b.join();
    stop = true;
    reader.join();
    timer.Release();
    EXPECT_FALSE(timer.active);
}

TEST(TimerResolutionBinding, BindsBothExportsOrFailsWithItsMessage) {
    // Natively there is no ntdll and the binding must fail with the program's one
    // exception; under Windows it must bind both functions.
    try {
        Core::TimerResolution timer;
        EXPECT_NE(timer.ntdll, nullptr);
        EXPECT_NE(timer.queryFn, nullptr);
        EXPECT_NE(timer.setFn, nullptr);
        EXPECT_FALSE(timer.active);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to load NtDll timer functions");
        EXPECT_FALSE(Core::OptOutOfTimerThrottling()); // no Windows, nothing to opt out of
    }
}

} // namespace
