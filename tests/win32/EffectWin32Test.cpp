// The effect check, system check, sweep and battery rule against the real bindings under
// Wine: ntdll's timer calls, the registry of the test prefix, reg.exe, real processes.
// Figures differ between Windows and Wine, so only what must hold anywhere is asserted.
#include "core/effect/EffectCheck.h"
#include "core/effect/ElevatedCommand.h"
#include "core/effect/ResolutionSweep.h"
#include "core/effect/SystemFacts.h"
#include "core/effect/TimerScope.h"
#include "core/power/BatteryRule.h"
#include "core/timer/TimerResolution.h"
#include "core/timer/TimerUnits.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// ReadSystemFacts and the reg.exe command work on this key and value. The fixture deletes the
// value before and after each test, so each test starts from Absent.
constexpr wchar_t kKernelKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel";
constexpr wchar_t kValue[] = L"GlobalTimerResolutionRequests";

// Resolves a helper beside the running test executable, so SleepProbeChild.exe must be built into
// the same folder.
std::wstring BesideTests(const wchar_t* file) {
    return (std::filesystem::path(Core::CurrentExecutablePath()).parent_path() / file).wstring();
}

// Polls pred every 5 ms until it holds or the deadline passes, then asserts it once more, so a
// condition that turns true just at the deadline still passes.
template <typename Pred> void WaitUntil(Pred pred, int seconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!pred() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(pred());
}

// Runs a command line plainly (no "runas": the test prefix needs no consent) and returns
// its exit code.
DWORD RunPlainly(const Core::ElevatedCommand& command) {
    // The program path is repeated in quotes as the first token because CreateProcessW hands
    // lpCommandLine to the child whole. line.data() gives the writable buffer that CreateProcessW
    // requires.
    std::wstring line = L"\"" + command.file + L"\" " + command.parameters;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(command.file.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        return 0xFFFFFFFF;
    // Only the process handle is waited on, so the thread handle is closed at once.
    CloseHandle(process.hThread);
    // If the child is still running after 60 s, GetExitCodeProcess reports STILL_ACTIVE rather
    // than 0, so a hung reg.exe also fails the check.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return code;
}

class GlobalValueTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kKernelKey, kValue); }
    void TearDown() override { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kKernelKey, kValue); }
};

TEST_F(GlobalValueTest, FactsReadTheVersionAndEveryStateOfTheValue) {
    // The bool comes back unchanged as throttlingOptOut, as asserted below. The later calls pass
    // false.
    const Core::SystemFacts absent = Core::ReadSystemFacts(true);
    EXPECT_EQ(absent.major, 10u) << "the test prefix is set to Windows 10";
    EXPECT_GT(absent.build, 0u);
    EXPECT_EQ(absent.globalValue, Core::GlobalValue::Absent);
    EXPECT_TRUE(absent.throttlingOptOut) << "passed through";

    const struct {
        DWORD type;
        DWORD data;
        Core::GlobalValue expect;
    } cases[] = {
        {REG_DWORD, 1, Core::GlobalValue::One},
        {REG_DWORD, 0, Core::GlobalValue::Other},
        {REG_DWORD, 2, Core::GlobalValue::Other},
        {REG_SZ, 0x31, Core::GlobalValue::Unreadable}, // "1" as text is not the DWORD Windows reads
    };
    for (const auto& c : cases) {
        // Four bytes of c.data are written whatever the type, so the REG_SZ row stores the bytes
        // of 0x31 under a text type.
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKernelKey, kValue, c.type, &c.data, sizeof(c.data)),
                  ERROR_SUCCESS);
        const Core::SystemFacts facts = Core::ReadSystemFacts(false);
        EXPECT_EQ(facts.globalValue, c.expect) << c.type << " " << c.data;
        // globalValueData is compared only for DWORD rows. Its content for the text row is not
        // asserted.
        if (c.type == REG_DWORD) {
            EXPECT_EQ(facts.globalValueData, c.data);
        }
    }
}

TEST_F(GlobalValueTest, ElevatedCommandNamesTheSystemRegExeAndItsArgumentsWork) {
    const std::wstring system = Core::SystemDirectory();
    ASSERT_FALSE(system.empty());
    // true builds the command that sets the value and false the one that removes it, as the reads
    // after each run confirm.
    const Core::ElevatedCommand set = Core::BuildGlobalTimerCommand(true, system);
    const Core::ElevatedCommand back = Core::BuildGlobalTimerCommand(false, system);
    EXPECT_EQ(set.verb, L"runas");
    EXPECT_EQ(set.file, system + L"\\reg.exe");
    EXPECT_NE(GetFileAttributesW(set.file.c_str()), INVALID_FILE_ATTRIBUTES) << "the system's reg.exe exists";

    // Not elevated, not through the consent prompt: the same program and arguments run
    // plainly in the test prefix, to show they do what they say.
    ASSERT_EQ(RunPlainly(set), 0u);
    // After the set command runs, the value reads as One and AssessTimerScope reports it as
    // removable.
    const Core::SystemFacts afterSet = Core::ReadSystemFacts(false);
    EXPECT_EQ(afterSet.globalValue, Core::GlobalValue::One);
    EXPECT_EQ(Core::AssessTimerScope(afterSet).globalValueRemovable, true);

    // The removal command brings the value back to Absent, the same state SetUp left.
    ASSERT_EQ(RunPlainly(back), 0u);
    EXPECT_EQ(Core::ReadSystemFacts(false).globalValue, Core::GlobalValue::Absent);
}

TEST(EffectCheckWin32, OwnSleepsAndTheHelpersComeBackSideBySide) {
    Core::TimerResolution timer;
    std::uint32_t actual = 0;
    // actual receives the granted resolution, which can differ from 5000. heldMs is therefore
    // compared with actual, not with the request.
    ASSERT_TRUE(timer.Set(5000, actual));
    Core::EffectCheck check(timer, Core::MakeSleepProbe(BesideTests(L"SleepProbeChild.exe")));
    // 30 is the sample count: both own.count and probe.stats.count must come back as 30.
    ASSERT_TRUE(check.Start(30));
    WaitUntil([&] { return !check.IsRunning(); });
    const Core::EffectReport r = check.GetReport();
    EXPECT_EQ(r.state, Core::EffectState::Done);
    EXPECT_TRUE(r.requestHeld);
    EXPECT_EQ(r.heldMs, Core::UnitsToMs(actual));
    EXPECT_TRUE(r.reportedValid);
    EXPECT_EQ(r.own.count, 30u);
    ASSERT_TRUE(r.probe.ok) << r.probe.error;
    EXPECT_EQ(r.probe.stats.count, 30u);
    EXPECT_FALSE(r.summary.sentence.empty());
    // timer.active is still true, so the request made by Set is still held after the check.
    EXPECT_TRUE(timer.active) << "the check makes and drops no request";
}

TEST(ResolutionSweepWin32, RealRequestsAreGivenBackWhenFinishedAndWhenCancelled) {
    Core::TimerResolution timer;
    Core::SweepPlan plan;
    // The other plan fields keep their defaults. With toMs 0.51 the finished sweep has exactly two
    // rows, and the short settle and sample counts keep it quick.
    plan.toMs = 0.51;
    plan.settleMs = 10;
    plan.samples = 10;
    {
        Core::ResolutionSweep sweep(timer);
        ASSERT_TRUE(sweep.Start(plan));
        WaitUntil([&] { return !sweep.IsRunning(); });
        const Core::SweepSnapshot s = sweep.GetSnapshot();
        EXPECT_EQ(s.state, Core::SweepState::Finished);
        ASSERT_EQ(s.rows.size(), 2u);
        EXPECT_TRUE(s.rows[0].applied);
        EXPECT_GT(s.rows[0].reportedMs, 0.0);
        EXPECT_TRUE(s.best.has_value());
        // No request was held before this sweep, so none may be left active after it.
        EXPECT_FALSE(timer.active);
    }

    // Held before: the same request again afterwards. A long settling pause keeps the
    // worker inside the first step when it is cancelled.
    std::uint32_t actual = 0;
    // In the second part, a 10000-unit request is held before the sweep and must be in force again
    // after Cancel.
    ASSERT_TRUE(timer.Set(10000, actual));
    plan.settleMs = 10000;
    Core::ResolutionSweep sweep(timer);
    ASSERT_TRUE(sweep.Start(plan, 10000));
    // currentMs rises above zero once the worker is in its first step, and the 10 s settle keeps
    // it there while Cancel runs.
    WaitUntil([&] { return sweep.GetSnapshot().currentMs > 0.0; });
    EXPECT_TRUE(sweep.IsRunning());
    // The state and requestRestored are read straight after Cancel without waiting, so both must
    // already be set when Cancel returns.
    sweep.Cancel();
    EXPECT_EQ(sweep.GetSnapshot().state, Core::SweepState::Cancelled);
    EXPECT_TRUE(sweep.GetSnapshot().requestRestored);
    EXPECT_TRUE(timer.active);
    std::uint32_t coarsest = 0, finest = 0, current = 0;
    // Only success (0) is asserted for queryFn, because its figures differ between Windows and
    // Wine. The restored units are read from currentUnits instead.
    ASSERT_EQ(timer.queryFn(&coarsest, &finest, &current), 0);
    EXPECT_EQ(timer.currentUnits.load(), actual);
    // Releases the request so that none outlasts the test.
    ASSERT_TRUE(timer.Release());
}

TEST(BatteryRuleWin32, FakePowerSourceDrivesTheRealTimer) {
    Core::TimerResolution timer;
    const double lastResolutionMs = 0.5; // what the controller would come back to
    std::uint32_t actual = 0;
    // The request is held before the rule runs, so the first step starts with timer.active true.
    ASSERT_TRUE(timer.Set(Core::MsToUnits(lastResolutionMs), actual));

    // A laptop unplugged, plugged in, unplugged, and then the option switched off.
    const Core::PowerState sequence[] = {Core::PowerState::Mains,   Core::PowerState::Battery,
                                         Core::PowerState::Battery, Core::PowerState::Unknown,
                                         Core::PowerState::Battery, Core::PowerState::Battery};
    std::size_t index = 0;
    // The fake reads sequence[index] and the loop advances index, so each call returns that step's
    // state.
    const Core::PowerSourceFn fake = [&] { return sequence[index]; };
    const bool enabledAt[] = {true, true, true, true, true, false};
    // Trace: Mains keeps the request; Battery releases it; Battery again leaves it released;
    // Unknown reapplies it; Battery releases it; and with the option off at the last step it is
    // reapplied even on battery.
    const bool heldAfter[] = {true, false, false, true, false, true};

    Core::BatteryRule rule;
    for (index = 0; index < std::size(sequence); ++index) {
        // Update gets the option switch, the power state and whether a request is held. It only
        // returns an action, and the switch carries that action out on the real timer.
        switch (rule.Update(enabledAt[index], fake(), timer.active.load())) {
        case Core::BatteryAction::Release:
            ASSERT_TRUE(timer.Release());
            break;
        case Core::BatteryAction::Reapply:
            ASSERT_TRUE(timer.Set(Core::MsToUnits(lastResolutionMs), actual));
            break;
        case Core::BatteryAction::None:
            break;
        }
        EXPECT_EQ(timer.active.load(), heldAfter[index]) << "step " << index;
    }
    // The real power source answers too (whatever this machine runs on).
    const Core::PowerState now = Core::ReadPowerState();
    EXPECT_TRUE(now == Core::PowerState::Mains || now == Core::PowerState::Battery ||
                now == Core::PowerState::Unknown);
}

} // namespace
