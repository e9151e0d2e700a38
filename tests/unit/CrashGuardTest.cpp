#include "core/timer/CrashGuard.h"
#include "core/timer/TimerResolution.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

// NtSetTimerResolution stand-in counting kernel calls.
struct FakeSet {
    static inline std::atomic<int> calls{0};
    static int32_t Set(uint32_t desired, uint8_t /*set*/, uint32_t* actual) {
        ++calls;
        *actual = desired;
        return 0;
    }
};

class CrashGuardTest : public ::testing::Test {
protected:
    void SetUp() override { FakeSet::calls = 0; }
    void TearDown() override { EXPECT_EQ(Core::CrashGuard::activeGuard.load(), nullptr); }
};

TEST_F(CrashGuardTest, HooksRunTheCallbackOnlyWhileInstalled) {
    std::atomic<int> runs{0};
    {
        Core::CrashGuard guard([&runs] { ++runs; });
        EXPECT_EQ(Core::CrashGuard::activeGuard.load(), &guard);
        EXPECT_EQ(Core::CrashGuard::Handler(nullptr), 0); // continue search / not handled
        Core::CrashGuard::AtExitHook();
        EXPECT_EQ(runs.load(), 2);
    }
    EXPECT_EQ(runs.load(), 3); // removal runs it one last time
    EXPECT_EQ(Core::CrashGuard::activeGuard.load(), nullptr);

    // The at-exit entry outlives the guard and must find nothing to do.
    EXPECT_EQ(Core::CrashGuard::Handler(nullptr), 0);
    Core::CrashGuard::AtExitHook();
    EXPECT_EQ(runs.load(), 3);
}

TEST_F(CrashGuardTest, EmptyCallbackMakesEveryHookANoOp) {
    Core::CrashGuard guard{std::function<void()>()};
    EXPECT_EQ(Core::CrashGuard::activeGuard.load(), &guard);
    EXPECT_EQ(Core::CrashGuard::Handler(&guard), 0);
    Core::CrashGuard::AtExitHook();
}

TEST_F(CrashGuardTest, HeldRequestIsWithdrawnExactlyOnce) {
    auto timer = std::make_unique<Core::TimerResolution>(nullptr, FakeSet::Set);
    {
        Core::CrashGuard guard(Core::MakeTimerRestore([&timer] { return timer.get(); }));
        EXPECT_EQ(Core::CrashGuard::Handler(nullptr), 0); // nothing held: no kernel call
        EXPECT_EQ(FakeSet::calls.load(), 0);

        uint32_t actual = 0;
        ASSERT_TRUE(timer->Set(5000, actual));
        EXPECT_EQ(Core::CrashGuard::Handler(nullptr), 0); // e.g. a console event
        EXPECT_FALSE(timer->active);
        Core::CrashGuard::Handler(nullptr);
        Core::CrashGuard::AtExitHook();
        EXPECT_EQ(FakeSet::calls.load(), 2);

        ASSERT_TRUE(timer->Set(10000, actual)); // held again when the program closes
    }
    EXPECT_FALSE(timer->active);
    EXPECT_EQ(FakeSet::calls.load(), 4); // the guard's last callback withdrew it
    timer.reset();                       // and the timer finds nothing left to do
    EXPECT_EQ(FakeSet::calls.load(), 4);
}

TEST_F(CrashGuardTest, TeardownWaitsForAHookThatIsRunning) {
    // A console-control thread may be inside Handler while the main thread removes the
    // guard; the callback it runs must not be destroyed under it (ASan/TSan watch this).
    std::atomic<bool> stop{false};
    std::thread console([&stop] {
        while (!stop) Core::CrashGuard::Handler(nullptr);
    });
    std::atomic<int> runs{0};
    for (int i = 0; i < 300; ++i) {
        auto payload = std::make_shared<std::string>(64, 'x'); // freed with the callback
        Core::CrashGuard guard([payload, &runs] {
            std::this_thread::yield(); // widen the window in which teardown could free it
            runs += static_cast<int>(payload->size());
        });
    }
    stop = true;
    console.join();
    EXPECT_GE(runs.load(), 300 * 64);
}

using CrashGuardExitTest = CrashGuardTest;

std::atomic<bool> exiting{false};

void ReportHookRun() {
    if (exiting) std::fputs("restored at exit\n", stderr);
}

// The at-exit list of a real process: a guard still installed when the process leaves
// through it restores; one that was removed leaves the hook nothing to do.
TEST_F(CrashGuardExitTest, AtExitListRestoresOnlyWhileAGuardIsInstalled) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            new Core::CrashGuard(ReportHookRun); // left installed, as without App teardown
            exiting = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "restored at exit");
    EXPECT_EXIT(
        {
            { Core::CrashGuard guard(ReportHookRun); }
            exiting = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("restored at exit")));
}

} // namespace
