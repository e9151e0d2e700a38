// The system check: the verdict over Windows versions and registry states, and the
// elevated registry command (built, never run here).
#include "core/effect/TimerScope.h"
#include "core/effect/ElevatedCommand.h"

#include <gtest/gtest.h>

namespace {

using Core::GlobalValue;
using Core::TimerScope;

// One row of the verdict table: the inputs copied into SystemFacts (version triple, server flag,
// registry value state, throttling opt-out), then the expected verdict; productText must match
// whole, while sentenceStart is only the opening the sentence must begin with.
struct VerdictCase {
    const char* label;
    std::uint32_t major, minor, build;
    bool server;
    GlobalValue value;
    bool optOut;
    TimerScope scope;
    // The six flags are in the same order as the verdict fields the loop checks: requestsGlobal,
    // globalValueHonoured, globalValueWouldHelp, globalValueRemovable, restartNote,
    // throttlingMatters.
    bool global, honoured, wouldHelp, removable, restart, throttling;
    const char* product;
    const char* sentenceStart;
};

// The rows pin the boundaries: a non-server Windows 10 at build 19040 is still Global, while 19041
// is PerProcess. On server 20348 and on the 22000-and-later builds, value One turns PerProcess
// into GlobalAfterRestart. A version of 0.0.0 gives Unknown with every flag false. In these rows
// throttlingMatters is true only for builds 22000 and later, so Server 2022 (20348) has it false.
TEST(TimerScopeVerdict, TableOverVersionsAndRegistryStates) {
    using V = GlobalValue;
    using S = TimerScope;
    // Rows worth noting: at build 19040 and at 19045 the value One is not honoured, yet it is
    // marked removable. Value Other (a 0) counts as removable and would help. Value Unreadable is
    // neither removable nor a reason to skip the suggestion that the value would help.
    const VerdictCase cases[] = {
        // label, version, server, value, opt-out -> scope, global, honoured, wouldHelp, removable, restart,
        // throttling
        {"unreadable version", 0, 0, 0, false, V::Absent, false, S::Unknown, false, false, false, false,
         false, false, "Windows (version unknown)", "Quorvane could not read"},
        {"Windows 7", 6, 1, 7601, false, V::Absent, false, S::Global, true, false, false, false, false, false,
         "Windows 7 (build 7601)", "This Windows predates version 2004"},
        {"Windows 10 1909", 10, 0, 18363, false, V::Absent, false, S::Global, true, false, false, false,
         false, false, "Windows 10 (build 18363)", "This Windows predates"},
        {"last build before 2004", 10, 0, 19040, false, V::One, false, S::Global, true, false, false, true,
         false, false, "Windows 10 (build 19040)", "This Windows predates"},
        {"Windows 10 2004", 10, 0, 19041, false, V::Absent, false, S::PerProcess, false, false, false, false,
         false, false, "Windows 10 (build 19041)", "On Windows 10 version 2004 and later"},
        {"Windows 10 22H2, value set but ignored", 10, 0, 19045, false, V::One, false, S::PerProcess, false,
         false, false, true, false, false, "Windows 10 (build 19045)",
         "On Windows 10 version 2004 and later"},
        {"Server 2022 without the value", 10, 0, 20348, true, V::Absent, false, S::PerProcess, false, true,
         true, false, true, false, "Windows Server 2022 (build 20348)", "A timer request only applies"},
        {"Server 2022 with the value", 10, 0, 20348, true, V::One, false, S::GlobalAfterRestart, true, true,
         false, true, true, false, "Windows Server 2022 (build 20348)",
         "GlobalTimerResolutionRequests is set"},
        {"Windows 11 without the value", 10, 0, 22631, false, V::Absent, true, S::PerProcess, false, true,
         true, false, true, true, "Windows 11 (build 22631)", "A timer request only applies"},
        {"Windows 11, value 0", 10, 0, 22000, false, V::Other, true, S::PerProcess, false, true, true, true,
         true, true, "Windows 11 (build 22000)", "A timer request only applies"},
        {"Windows 11, value 1", 10, 0, 26100, false, V::One, true, S::GlobalAfterRestart, true, true, false,
         true, true, true, "Windows 11 (build 26100)", "GlobalTimerResolutionRequests is set"},
        {"Windows 11, value of another type", 10, 0, 22631, false, V::Unreadable, true, S::PerProcess, false,
         true, true, false, true, true, "Windows 11 (build 22631)",
         "The GlobalTimerResolutionRequests value could not"},
        {"Server 2025", 10, 0, 26100, true, V::Absent, true, S::PerProcess, false, true, true, false, true,
         true, "Windows Server 2025 (build 26100)", "A timer request only applies"},
    };
    // Each case gets a fresh SystemFacts with every input field assigned, so no row inherits state
    // from the one before.
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.label);
        Core::SystemFacts facts;
        facts.major = c.major;
        facts.minor = c.minor;
        facts.build = c.build;
        facts.server = c.server;
        facts.globalValue = c.value;
        facts.throttlingOptOut = c.optOut;
        const Core::TimerScopeVerdict v = Core::AssessTimerScope(facts);
        EXPECT_EQ(v.scope, c.scope);
        EXPECT_EQ(v.requestsGlobal, c.global);
        EXPECT_EQ(v.globalValueHonoured, c.honoured);
        EXPECT_EQ(v.globalValueWouldHelp, c.wouldHelp);
        EXPECT_EQ(v.globalValueRemovable, c.removable);
        EXPECT_EQ(v.restartNote, c.restart);
        EXPECT_EQ(v.throttlingMatters, c.throttling);
        EXPECT_EQ(v.productText, c.product);
        // rfind(prefix, 0) can only match at position 0, so it returns 0 when the sentence starts
        // with the prefix and npos otherwise. This makes a short prefix such as "This Windows
        // predates" cover both the Windows 7 row and the 1909 row.
        EXPECT_EQ(v.sentence.rfind(c.sentenceStart, 0), 0u) << v.sentence;
        // One sentence: a single full stop, at the end.
        EXPECT_EQ(v.sentence.back(), '.') << v.sentence;
        // Together with the final-character check, the absence of ". " means the sentence is one
        // sentence that ends at its last character, even when it carries restart and opt-out
        // clauses.
        EXPECT_EQ(v.sentence.find(". "), std::string::npos) << v.sentence;
        // Even the Unknown scope must come with a non-empty scope text.
        EXPECT_FALSE(v.scopeText.empty());
    }
}

// With Windows 11 and the value One, the opt-out flag decides what the sentence adds. When it is
// true, the sentence mentions the restart and "cannot tell" and says nothing of throttling, and
// throttlingText is exactly "In effect". When it is false, the sentence reports that the exemption
// failed and throttlingText starts with "Not in effect".
TEST(TimerScopeVerdict, SentenceOwnsUpToTheRestartAndTheThrottlingOptOut) {
    Core::SystemFacts facts;
    facts.major = 10;
    facts.build = 22631;
    facts.globalValue = GlobalValue::One;
    facts.throttlingOptOut = true;
    const auto set = Core::AssessTimerScope(facts);
    EXPECT_NE(set.sentence.find("once Windows has restarted"), std::string::npos) << set.sentence;
    EXPECT_NE(set.sentence.find("cannot tell"), std::string::npos) << set.sentence;
    EXPECT_EQ(set.sentence.find("throttling"), std::string::npos) << set.sentence;
    EXPECT_EQ(set.throttlingText, "In effect");

    facts.throttlingOptOut = false;
    const auto refused = Core::AssessTimerScope(facts);
    EXPECT_NE(refused.sentence.find("exemption from timer throttling did not take effect"), std::string::npos)
        << refused.sentence;
    // This is a starts-with check: rfind with position 0 returns either 0 or npos.
    EXPECT_NE(refused.throttlingText.rfind("Not in effect", 0), std::string::npos);

    // The value One and the false opt-out are carried over from above; only the build changes, and
    // that alone switches the throttling text.
    facts.build = 19045; // Windows 10 has no such throttling
    EXPECT_EQ(Core::AssessTimerScope(facts).throttlingText, "Not needed on this version");
}

// The command file is the given system folder joined with a backslash and reg.exe, and the verb is
// runas in both directions. Setting the value writes a REG_DWORD of 1; going back deletes the same
// value. Both commands end in /f.
TEST(ElevatedCommand, RegCommandsForTheGlobalValueAndTheWayBack) {
    const Core::ElevatedCommand set = Core::BuildGlobalTimerCommand(true, L"C:\\Windows\\system32");
    EXPECT_EQ(set.file, L"C:\\Windows\\system32\\reg.exe");
    EXPECT_EQ(set.verb, L"runas");
    EXPECT_EQ(set.parameters, L"add \"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel\" "
                              L"/v GlobalTimerResolutionRequests /t REG_DWORD /d 1 /f");

    const Core::ElevatedCommand back = Core::BuildGlobalTimerCommand(false, L"C:\\Windows\\system32");
    EXPECT_EQ(back.file, set.file);
    EXPECT_EQ(back.verb, L"runas");
    EXPECT_EQ(back.parameters,
              L"delete \"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel\" "
              L"/v GlobalTimerResolutionRequests /f");

    // Without the system folder there is no safe reg.exe to run: nothing is started.
    const Core::ElevatedCommand nowhere = Core::BuildGlobalTimerCommand(true, L"");
    // With an empty folder the command keeps an empty file, and RunElevated reports NotStarted
    // instead of trying to launch anything.
    EXPECT_EQ(nowhere.file, L"");
    const Core::ElevatedResult refused = Core::RunElevated(nowhere, 1000);
    EXPECT_EQ(refused.outcome, Core::ElevatedOutcome::NotStarted);
#ifdef _WIN32
    // The specific failure code is checked only in Windows builds; elsewhere only the outcome is
    // asserted.
    EXPECT_EQ(refused.failure, Core::kNoSystemFolder);
#endif
}

// The bool picks between the wording for setting and for removing, and it matters only for Done.
// Every outcome other than Done and TimedOut ends with "Nothing was changed.", and Failed includes
// the exit code from the result.
TEST(ElevatedCommand, EveryOutcomeIsToldPlainly) {
    using O = Core::ElevatedOutcome;
    EXPECT_EQ(Core::DescribeElevatedResult({O::Done, 0}, true),
              "GlobalTimerResolutionRequests is now set. Restart Windows for it to take effect.");
    EXPECT_EQ(Core::DescribeElevatedResult({O::Done, 0}, false),
              "GlobalTimerResolutionRequests is removed. Restart Windows for it to take effect.");
    // Here the 5 in {Failed, 5} appears in the text as the reg.exe exit code.
    EXPECT_EQ(Core::DescribeElevatedResult({O::Failed, 5}, true),
              "The registry change did not succeed (reg.exe exit code 5). Nothing was changed.");
    EXPECT_EQ(Core::DescribeElevatedResult({O::Cancelled, 0}, true),
              "Cancelled at the consent prompt. Nothing was changed.");
    EXPECT_EQ(Core::DescribeElevatedResult({O::NotStarted, 0}, false),
              "Windows could not start the registry change. Nothing was changed.");
    // For TimedOut only the phrase "did not finish" is fixed, so the rest of that text may change
    // without breaking this test.
    EXPECT_NE(Core::DescribeElevatedResult({O::TimedOut, 0}, true).find("did not finish"), std::string::npos);
}

} // namespace
