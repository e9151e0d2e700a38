// The command line of scripts and launchers: what each line asks for, and that a line
// without a command starts the program exactly as it always has.
#include "core/command/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::CommandKind;
using Action = Core::ParsedCommandLine::Action;

// These cases follow the Windows runtime's rules. Whitespace separates words, and quotes group
// words and are dropped. Backslashes not followed by a quote stay as written. Before a quote, 2n
// backslashes give n and the quote still groups, while 2n+1 give n and a literal quote. In the
// eighth case, a, four backslashes and a quote become a, two backslashes and the grouped "b c".
TEST(CommandLine, SplitsWordsAsTheRuntimeDoes) {
    const struct {
        std::wstring line;
        std::vector<std::wstring> words;
    } cases[] = {
        {L"", {}},
        {L"  \t ", {}},
        {L"a  b\t c", {L"a", L"b", L"c"}},
        {L"\"a b\" c", {L"a b", L"c"}},
        {L"--profile=\"My Game.exe\" --minimized", {L"--profile=My Game.exe", L"--minimized"}},
        {L"a\\\\b", {L"a\\\\b"}},             // backslashes before no quote stay
        {L"a\\\"b", {L"a\"b"}},               // 1 backslash + quote: a literal quote
        {L"a\\\\\\\\\"b c\"", {L"a\\\\b c"}}, // 4 backslashes + quote: 2, and the quote groups
        {L"\"a\"\"b\"", {L"a\"b"}},           // "" inside quotes
        {L"\"\" x", {L"", L"x"}},
        {L"\"unterminated word", {L"unterminated word"}},
    };
    // The wide line is narrowed character by character into a std::string only to label a failure;
    // every case here is ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(Core::SplitCommandLine(c.line), c.words) << std::string(c.line.begin(), c.line.end());
}

// Without one of the new commands nothing changes: --minimized anywhere (even glued into
// a word), case-sensitive, and everything else ignored, unknown switches included.
TEST(CommandLine, LinesWithoutACommandStartAsBefore) {
    const struct {
        std::wstring line;
        bool minimized;
    } cases[] = {
        {L"", false},
        {L"--minimized", true},
        {L"x--minimizedy", true},
        {L"\"C:\\a b\" --minimized --verbose", true},
        {L"--MINIMIZED", false},
        {L"--minimize", false},
        {L"--bogus=1 game.exe", false},
        {L"--Apply=0.5", false}, // commands are lower case, as --minimized is
        {L"--applied", false},
        {L"-apply=0.5 /status", false},
    };
    // A line without a command must give Action::None, and ParseCommandLine's minimized flag must
    // agree with HasMinimizedSwitch. The two report --minimized alike even when it is glued inside
    // a word, as in "x--minimizedy".
    for (const auto& c : cases) {
        const auto parsed = Core::ParseCommandLine(c.line);
        EXPECT_EQ(parsed.action, Action::None) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(parsed.minimized, c.minimized) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(Core::HasMinimizedSwitch(c.line), c.minimized);
    }
}

// Each line must give Action::Run with the listed kind, value and process. ms stays 0.0 and
// process stays empty for commands that take neither, and --minimized combines with a command on
// either side of it.
TEST(CommandLine, ReadsEachCommand) {
    const struct {
        std::wstring line;
        CommandKind kind;
        double ms;
        std::wstring process;
        bool minimized;
    } cases[] = {
        {L"--apply=0.5", CommandKind::Apply, 0.5, L"", false},
        {L"--apply=.5 --minimized", CommandKind::Apply, 0.5, L"", true},
        {L"--minimized --apply=1", CommandKind::Apply, 1.0, L"", true},
        {L"--apply=0.0001", CommandKind::Apply, 0.0001, L"", false},
        {L"--apply=100", CommandKind::Apply, 100.0, L"", false},
        {L"--apply=15.625", CommandKind::Apply, 15.625, L"", false},
        {L"--restore", CommandKind::Restore, 0.0, L"", false},
        {L"--status", CommandKind::Status, 0.0, L"", false},
        {L"game.exe --status", CommandKind::Status, 0.0, L"", false}, // plain words stay ignored
        {L"--profile=cs2.exe", CommandKind::Profile, 0.0, L"cs2.exe", false},
        {L"--profile=\"My Game.exe\" --minimized", CommandKind::Profile, 0.0, L"My Game.exe", true},
    };
    for (const auto& c : cases) {
        const auto parsed = Core::ParseCommandLine(c.line);
        const std::string line(c.line.begin(), c.line.end());
        // A failed ASSERT_EQ leaves the whole test, so later cases go unchecked; the message
        // prints parsed.error to show why the line was refused.
        ASSERT_EQ(parsed.action, Action::Run) << line << ": " << parsed.error;
        EXPECT_EQ(parsed.command.kind, c.kind) << line;
        // Exact equality, with no tolerance, so for each value text the parser must produce the
        // same double as the matching C++ literal.
        EXPECT_EQ(parsed.command.ms, c.ms) << line;
        EXPECT_EQ(parsed.command.process, c.process) << line;
        EXPECT_EQ(parsed.minimized, c.minimized) << line;
    }
    // --help gives Action::Help even after --minimized, rather than Run.
    EXPECT_EQ(Core::ParseCommandLine(L"--help").action, Action::Help);
    EXPECT_EQ(Core::ParseCommandLine(L"--minimized --help").action, Action::Help);
}

// Each refusal names what was wrong; none of them carries a command to run.
TEST(CommandLine, RefusesBadArgumentsWithAClearMessage) {
    // Only a substring of each error is matched, so messages may say more; many cases check just
    // the echoed argument and its colon. Together with the accepted cases this fixes the range:
    // 0.0001 and 100 pass, but 0, 0.00001, 100.5 and any sign are refused, as are exponents, hex,
    // commas and trailing units.
    const struct {
        std::wstring line;
        const char* says;
    } cases[] = {
        {L"--apply", "--apply needs a resolution"},
        {L"--apply=", "--apply needs a resolution"},
        {L"--apply= 0.5", "--apply needs a resolution"},
        {L"--apply=abc", "--apply=abc: give a resolution"},
        {L"--apply=nan", "--apply=nan:"},
        {L"--apply=NaN", "--apply=NaN:"},
        {L"--apply=inf", "--apply=inf:"},
        {L"--apply=1e999", "--apply=1e999:"},
        {L"--apply=-1", "--apply=-1:"},
        {L"--apply=+1", "--apply=+1:"},
        {L"--apply=0", "--apply=0:"},
        {L"--apply=0.0", "--apply=0.0:"},
        {L"--apply=0.00001", "--apply=0.00001:"},
        {L"--apply=100.5", "--apply=100.5:"},
        {L"--apply=1e-3", "--apply=1e-3:"},
        {L"--apply=0x1", "--apply=0x1:"},
        {L"--apply=0,5", "--apply=0,5:"},
        {L"--apply=0.5.1", "--apply=0.5.1:"},
        {L"--apply=.", "--apply=.:"},
        {L"--apply=0.5ms", "--apply=0.5ms:"},
        {L"--apply=--minimized", "--apply=--minimized:"},
        {L"--apply=000000000000000000000000000000001", "give a resolution"}, // longer than any value
        {L"--restore=1", "--restore takes no value"},
        {L"--status=", "--status takes no value"},
        {L"--help=me", "--help takes no value"},
        {L"--profile", "--profile needs an executable"},
        {L"--profile=", "--profile needs an executable"},
        {L"--profile=C:\\Games\\cs2.exe", "not an executable's file name"},
        {L"--profile=a/b.exe", "not an executable's file name"},
        {L"--profile=..", "not an executable's file name"},
        {L"--profile=" + std::wstring(261, L'a'), "not an executable's file name"},
        {L"--status --restore", "one command at a time: --status and --restore"},
        {L"--apply=1 --apply=2", "one command at a time: --apply and --apply"},
        {L"--help --status", "one command at a time"},
        {L"--status --bogus", "unknown switch --bogus"},
        {L"--verbose --apply=0.5", "unknown switch --verbose"},
        {L"--apply=0.5 --sleep-probe=10", "unknown switch --sleep-probe"},
        {L"--status --Minimized", "unknown switch --Minimized"},
    };
    // Every case must give Action::Error, whatever else the line holds, and its error must contain
    // the expected text.
    for (const auto& c : cases) {
        const auto parsed = Core::ParseCommandLine(c.line);
        const std::string line(c.line.begin(), c.line.end());
        EXPECT_EQ(parsed.action, Action::Error) << line;
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << line << " said: " << parsed.error;
    }
}

// A 5000-digit value must still be refused, and its message stays under 200 bytes, so the echoed
// argument is cut rather than copied whole.
TEST(CommandLine, CutsHostileValuesInItsMessages) {
    const auto parsed = Core::ParseCommandLine(L"--apply=" + std::wstring(5000, L'9'));
    EXPECT_EQ(parsed.action, Action::Error);
    EXPECT_LT(parsed.error.size(), 200u);
}

// Only the presence of each switch name is checked; the help text's order and wording are free.
TEST(CommandLine, HelpListsEverySwitch) {
    const std::string help = Core::CommandHelpText();
    for (const char* name : {"--apply=", "--restore", "--profile=", "--status", "--minimized", "--help"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

} // namespace
