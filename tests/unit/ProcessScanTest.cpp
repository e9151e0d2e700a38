/*
 * Checks how the profile list is matched against the names of running processes. ScanProcessesWith
 * takes a lister that fills a vector of names and reports success, so each test hands it a lambda
 * instead of a real snapshot. Names compare after folding only ASCII A-Z, the snapshot's order
 * decides between profiles, and the matching profile is written to the output only when a match is
 * found. An empty profile list or a failed listing returns false and leaves the output as it was.
 */
#include "core/games/ProcessMatch.h"
#include "core/games/ProcessScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::GameProfile;

// One row of the table: the profiles to search, the names the lister returns, and the profile
// expected in the output; expected is ignored when found is false.
struct MatchCase {
    const char* what;
    std::vector<GameProfile> profiles;
    std::vector<std::wstring> running; // snapshot order
    bool found;
    GameProfile expected; // when found
};

TEST(ProcessScan, MatchesTable) {
    const GameProfile cs2{L"cs2.exe", L"Counter-Strike 2", 0.5};
    const MatchCase cases[] = {
        {"exact name", {cs2}, {L"explorer.exe", L"cs2.exe"}, true, cs2},
        {"A-Z folds; reported process is the stored form", {cs2}, {L"CS2.EXE"}, true, cs2},
        {"stored form upper-case", {{L"CS2.Exe", L"CS", 1.0}}, {L"cs2.exe"}, true, {L"CS2.Exe", L"CS", 1.0}},
        {"letters outside A-Z do not fold", {{L"\u00e9t\u00e9.exe", L"Ete", 1.0}}, {L"\u00c9T\u00c9.EXE"}, false,
         {}},
        {"non-ASCII must match exactly", {{L"\u00e9t\u00e9.exe", L"Ete", 1.0}}, {L"\u00e9T\u00e9.EXE"}, true,
         {L"\u00e9t\u00e9.exe", L"Ete", 1.0}},
        {"no extension added", {{L"cs2", L"CS", 1.0}}, {L"cs2.exe"}, false, {}},
        {"no folder handling", {{L"C:\\Games\\cs2.exe", L"CS", 1.0}}, {L"cs2.exe"}, false, {}},
        {"no trimming", {{L" cs2.exe", L"CS", 1.0}}, {L"cs2.exe"}, false, {}},
        {"no trimming of the running name", {cs2}, {L"cs2.exe "}, false, {}},
        {"no prefix match", {cs2}, {L"cs2.exe2"}, false, {}},
        {"no wildcards", {{L"*.exe", L"Any", 1.0}}, {L"cs2.exe"}, false, {}},
        {"nothing running", {cs2}, {}, false, {}},
        {"first process in snapshot order wins over list order",
         {{L"a.exe", L"A", 1.0}, {L"b.exe", L"B", 2.0}},
         {L"svchost.exe", L"b.exe", L"a.exe"},
         true,
         {L"b.exe", L"B", 2.0}},
        {"same executable twice: first profile in list order",
         {{L"game.exe", L"First", 1.0}, {L"GAME.exe", L"Second", 2.0}},
         {L"Game.exe"},
         true,
         {L"game.exe", L"First", 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The output starts as a sentinel so a scan that finds nothing can be shown to leave it
        // unwritten.
        GameProfile out{L"untouched", L"untouched", 9.0};
        const auto lister = [&c](std::vector<std::wstring>& names) {
            names = c.running;
            return true;
        };
        ASSERT_EQ(Core::ScanProcessesWith(lister, c.profiles, out), c.found);
        // On a miss the expectation is the sentinel again, so every false case also proves out was
        // not touched.
        const GameProfile& want = c.found ? c.expected : GameProfile{L"untouched", L"untouched", 9.0};
        EXPECT_EQ(out.process, want.process);
        EXPECT_EQ(out.name, want.name);
        EXPECT_EQ(out.resMs, want.resMs);
    }
}

TEST(ProcessScan, EmptyListTakesNoSnapshot) {
    int listed = 0;
    const auto lister = [&listed](std::vector<std::wstring>& names) {
        ++listed;
        names = {L"cs2.exe"};
        return true;
    };
    GameProfile out{L"untouched", L"", 1.0};
    // An empty profile list returns false before the lister is called, so no snapshot is taken;
    // the call below shows the same lister runs exactly once when there is something to match.
    EXPECT_FALSE(Core::ScanProcessesWith(lister, {}, out));
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(out.process, L"untouched");

    EXPECT_TRUE(Core::ScanProcessesWith(lister, {{L"cs2.exe", L"", 1.0}}, out));
    EXPECT_EQ(listed, 1);
}

TEST(ProcessScan, FailedSnapshotFindsNothing) {
    // A lister that fails after listing a matching name: its partial list is not used.
    const auto failing = [](std::vector<std::wstring>& names) {
        names = {L"cs2.exe"};
        return false;
    };
    GameProfile out{L"untouched", L"", 1.0};
    EXPECT_FALSE(Core::ScanProcessesWith(failing, {{L"cs2.exe", L"", 1.0}}, out));
    EXPECT_EQ(out.process, L"untouched");
}

TEST(ProcessScan, FoldsOnlyAsciiLetters) {
    // Only A-Z change; @, [, backtick and { sit right beside the two letter ranges and stay as
    // they are.
    EXPECT_EQ(Core::FoldAsciiCase(L"AZaz@[`{09.EXE"), L"azaz@[`{09.exe");
    // Latin, Turkish dotted, Greek and fullwidth capitals are all left alone, so names outside
    // ASCII must match exactly.
    EXPECT_EQ(Core::FoldAsciiCase(L"\u00c0\u0130\u0391\uff21"), L"\u00c0\u0130\u0391\uff21");
}

} // namespace
