// The helper process for real: started with a pipe, read, timed out, cancelled.
// Natively through posix_spawn, under Wine through CreateProcessW.
#include "core/effect/SleepProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

namespace {

// Looks next to the test executable, first for the .exe name and then for the bare one. If neither
// exists, the bare path is still returned, so the later run reports a failed start instead of this
// lookup failing.
std::wstring HelperPath() {
    const std::filesystem::path dir = std::filesystem::path(Core::CurrentExecutablePath()).parent_path();
    for (const wchar_t* name : {L"SleepProbeChild.exe", L"SleepProbeChild"}) {
        if (std::filesystem::exists(dir / name))
            return (dir / name).wstring();
    }
    return (dir / L"SleepProbeChild").wstring();
}

// Generous: a process start under Wine can take seconds on a shared machine. The tests
// never depend on how long the helper takes, only on what it says.
constexpr std::uint32_t kTimeoutMs = 60000;

TEST(SleepProbeRun, HelperMeasuresAndReportsThroughThePipe) {
    ASSERT_FALSE(Core::CurrentExecutablePath().empty());
    // Twenty samples go through the real pipe; the checks cover only the count and plausible
    // values, never how long the helper took.
    const Core::ProbeResult r = Core::RunSleepProbe(HelperPath(), 20, kTimeoutMs);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.stats.count, 20u);
    EXPECT_GT(r.stats.meanMs, 0.5);
    EXPECT_LE(r.stats.p99Ms, r.stats.maxMs);
}

TEST(SleepProbeRun, FailuresComeBackAsPlainReasons) {
    const std::wstring helper = HelperPath();
    const struct {
        const wchar_t* args;
        const char* error;
        std::uint32_t exitCode;
    } cases[] = {
        {L"--sleep-probe=abc", "The helper process failed (exit code 2).", 2},
        {L"--garbage", "The helper process gave no readable answer.", 0},
        {L"--silent", "The helper process gave no readable answer.", 0},
    };
    // The last two cases exit with code 0, so only their unreadable output makes them fail; the
    // first fails on its exit code alone.
    for (const auto& c : cases) {
        const Core::ProcessRun run = Core::RunProbeProcess(helper, c.args, kTimeoutMs);
        EXPECT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(Core::InterpretProbeRun(run).error, c.error);
    }
    // A path with no file behind it must be reported as a failed start, not as a time-out.
    const Core::ProbeResult missing = Core::RunSleepProbe(helper + L"-missing", 5, kTimeoutMs);
    EXPECT_EQ(missing.error, "The helper process could not be started.");
}

TEST(SleepProbeRun, HangingHelperIsKilledOnTimeOutOrCancel) {
    const std::wstring helper = HelperPath();
    // A 300 ms limit on a helper told to hang must come back marked as timed out.
    const Core::ProcessRun timedOut = Core::RunProbeProcess(helper, L"--hang", 300);
    EXPECT_TRUE(timedOut.started);
    EXPECT_TRUE(timedOut.timedOut);
    EXPECT_EQ(Core::InterpretProbeRun(timedOut).error, "The helper process did not finish in time.");

    std::atomic<int> polls{0};
    const Core::ProcessRun cancelled =
        Core::RunProbeProcess(helper, L"--hang", kTimeoutMs, [&polls] { return ++polls > 5; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.timedOut);
    EXPECT_EQ(Core::InterpretProbeRun(cancelled).error, "Cancelled.");
}

} // namespace
