/*
 * Checks how ProfileStore loads, resets and saves the profile list kept as profiles.json in a
 * folder. LoadFrom takes a file's list whole or, for anything it rejects, falls back to the
 * built-in list without writing anything. The next SaveTo keeps the rejected bytes in
 * profiles.json.bad beside the new file. Saves write UTF-8 JSON with CRLF line ends, must load
 * back unchanged, and must leave no other entry in the folder, even when the file cannot be
 * replaced or two threads save at once.
 */
#include "StoreTestSupport.h"
#include "core/config/AtomicFile.h"
#include "core/games/ProfileStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

using Core::GameProfile;
using StoreTest::ReadBytes;
using StoreTest::TempFolder;
using StoreTest::WriteBytes;

// Builds the expected built-in list through ResetToDefaults itself, so these tests follow that
// table instead of repeating it.
std::vector<GameProfile> BuiltIn() {
    Core::ProfileStore store;
    store.ResetToDefaults();
    return store.profiles;
}

// Compares every field exactly, resMs included; the size assertion returns from this helper first,
// so a count mismatch never indexes past the shorter list.
void ExpectProfiles(const std::vector<GameProfile>& actual, const std::vector<GameProfile>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].process, expected[i].process);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].resMs, expected[i].resMs);
    }
}

TEST(ProfileStore, BuiltInListInTableOrder) {
    const std::vector<GameProfile> rows = BuiltIn();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front().process, L"cs2.exe");
    EXPECT_EQ(rows[7].name, L"StarCraft II");
    EXPECT_EQ(rows[7].resMs, 1.0);
    EXPECT_EQ(rows.back().process, L"dota2.exe");
    // Stale contents go.
    Core::ProfileStore store;
    store.profiles = {{L"x.exe", L"X", 2.0}};
    // Reset replaces instead of appending: the stale entry is gone and the count is the built-in
    // twelve.
    store.ResetToDefaults();
    EXPECT_EQ(store.profiles.size(), 12u);
}

struct LoadCase {
    const char* label;
    std::string file;
    std::optional<std::vector<GameProfile>> expected; // nullopt: the built-in list
};

TEST(ProfileStore, LoadAcceptsWhatItShouldAndRejectsTheRestWhole) {
    const char* const good = R"({"process": "a.exe", "name": "A", "resMs": 1.0})";
    // Puts one good profile before a second element, so each rejected case shows that one bad
    // element discards the good one too.
    const auto withGood = [&](const std::string& second) { return std::string("[") + good + ", " + second + "]"; };
    const std::vector<GameProfile> justA = {{L"a.exe", L"A", 1.0}};
    const LoadCase cases[] = {
        {"empty array", "[]", std::vector<GameProfile>{}},
        {"empty object", "{}", std::vector<GameProfile>{}},
        {"null", "null", std::vector<GameProfile>{}},
        {"empty file", "", std::nullopt},
        {"not JSON", "cs2.exe = 0.5", std::nullopt},
        {"save cut short", withGood(good).substr(0, 60), std::nullopt},
        {"single number", "5", std::nullopt},
        {"second element a number", withGood("3"), std::nullopt},
        {"second element a string", withGood("\"b.exe\""), std::nullopt},
        {"second element an array", withGood("[]"), std::nullopt},
        {"resMs a string", withGood(R"({"process": "b.exe", "resMs": "1"})"), std::nullopt},
        {"resMs a boolean", withGood(R"({"process": "b.exe", "resMs": true})"), std::nullopt},
        {"resMs null", withGood(R"({"process": "b.exe", "resMs": null})"), std::nullopt},
        {"process null", withGood(R"({"process": null})"), std::nullopt},
        {"name a number", withGood(R"({"process": "b.exe", "name": 5})"), std::nullopt},
        {"one valid element", std::string("[") + good + "]", justA},
        {"missing fields take defaults", withGood(R"({"process": "b.exe"})"),
         std::vector<GameProfile>{{L"a.exe", L"A", 1.0}, {L"b.exe", L"", 0.5}}},
        {"integer resMs", R"([{"process": "b.exe", "resMs": 2}])", std::vector<GameProfile>{{L"b.exe", L"", 2.0}}},
        {"entries without process dropped",
         R"([{"name": "none"}, {"process": "", "name": "empty"}, {"resMs": 2.0, "process": "c.exe", "x": 1}])",
         std::vector<GameProfile>{{L"c.exe", L"", 2.0}}},
        {"object document: member values in key order",
         R"({"x": {"process": "x.exe", "name": "X", "resMs": 1.0}, "b": {"process": "b.exe", "resMs": 0.25}})",
         std::vector<GameProfile>{{L"b.exe", L"", 0.25}, {L"x.exe", L"X", 1.0}}},
        {"names differing in case both kept",
         R"([{"process": "Game.exe", "name": "1"}, {"process": "game.exe", "name": "2"}])",
         std::vector<GameProfile>{{L"Game.exe", L"1", 0.5}, {L"game.exe", L"2", 0.5}}},
        {"valid JSON followed by garbage", std::string("[") + good + "] ]{ trailing", justA},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder temp;
        WriteBytes(temp.File("profiles.json"), c.file);
        Core::ProfileStore store;
        // A stale entry goes in first, so every case shows that loading replaces the list,
        // rejected files included.
        store.profiles = {{L"stale.exe", L"", 1.0}};
        store.LoadFrom(temp.Folder());
        const bool rejected = !c.expected.has_value();
        // A rejected file must yield the built-in list, which value_or supplies for the nullopt
        // expectations.
        ExpectProfiles(store.profiles, c.expected.value_or(BuiltIn()));

        // Loading writes nothing; the first save keeps a rejected file beside the new one.
        EXPECT_EQ(ReadBytes(temp.File("profiles.json")), c.file);
        EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"profiles.json"}), "");
        store.SaveTo(temp.Folder());
        // Only a rejected file gets a .bad copy; accepted ones, even [], {} and null, are just
        // overwritten by the save.
        EXPECT_EQ(std::filesystem::exists(temp.File("profiles.json.bad")), rejected);
        if (rejected) {
            EXPECT_EQ(ReadBytes(temp.File("profiles.json.bad")), c.file);
        }
        // What was saved must load back unchanged, so the save output is always accepted input.
        Core::ProfileStore reread;
        reread.LoadFrom(temp.Folder());
        ExpectProfiles(reread.profiles, store.profiles);
    }
}

TEST(ProfileStore, MissingFileGivesTheBuiltInListAndSavesItByteExact) {
    TempFolder temp;
    Core::ProfileStore store;
    store.LoadFrom(temp.Folder());
    ExpectProfiles(store.profiles, BuiltIn());
    ASSERT_TRUE(std::filesystem::is_directory(temp.Path())) << "the folder is created";
    EXPECT_FALSE(std::filesystem::exists(temp.File("profiles.json"))) << "Load never writes";

    store.SaveTo(temp.Folder());
    // With no file present nothing counts as rejected, so the save writes only profiles.json and
    // no .bad file.
    EXPECT_EQ(ReadBytes(temp.File("profiles.json")), StoreTest::BuiltInProfilesText());
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"profiles.json"}), "");

    store.profiles.clear();
    store.SaveTo(temp.Folder());
    // An empty list is saved as bare [] with no line breaks.
    EXPECT_EQ(ReadBytes(temp.File("profiles.json")), "[]");
}

TEST(ProfileStore, TextOutsideAsciiSurvivesAsUtf8) {
    TempFolder temp;
    Core::ProfileStore store;
    // The strings cover two-, three- and four-byte UTF-8 sequences, the emoji being the four-byte
    // one.
    store.profiles = {{L"\u30b2\u30fc\u30e0.exe", L"Caf\u00e9 \U0001F3AE", 2.0}, {L"b.exe", L"", 0.125}};
    store.SaveTo(temp.Folder());
    // The expected text fixes the format: keys sorted by name, four-space indents, CRLF line ends,
    // resMs always with a fractional part (2.0), and no trailing newline.
    EXPECT_EQ(ReadBytes(temp.File("profiles.json")),
              "[\r\n    {\r\n        \"name\": \"Caf\xc3\xa9 \xf0\x9f\x8e\xae\",\r\n"
              "        \"process\": \"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.exe\",\r\n"
              "        \"resMs\": 2.0\r\n    },\r\n"
              "    {\r\n        \"name\": \"\",\r\n        \"process\": \"b.exe\",\r\n"
              "        \"resMs\": 0.125\r\n    }\r\n]");
    Core::ProfileStore reread;
    reread.LoadFrom(temp.Folder());
    ExpectProfiles(reread.profiles, store.profiles);
}

TEST(ProfileStore, SaveThatCannotReplaceTheFileIsSilentAndLeavesNoTemporaryFile) {
    TempFolder temp;
    // Making profiles.json a directory that holds a file means the save cannot replace it; the
    // save must not throw, must leave that file as it was and must leave no temporary file behind.
    WriteBytes(temp.File("profiles.json") / "inside.txt", "keep me");
    Core::ProfileStore store;
    store.ResetToDefaults();
    store.SaveTo(temp.Folder());
    EXPECT_EQ(ReadBytes(temp.File("profiles.json") / "inside.txt"), "keep me");
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"profiles.json"}), "");
}

TEST(ProfileStore, SavesFromTwoThreadsAlwaysLeaveOneWholeList) {
    TempFolder temp;
    Core::ProfileStore builtIn;
    builtIn.ResetToDefaults();
    Core::ProfileStore small;
    small.profiles = {{L"one.exe", L"One", 1.0}};
    builtIn.SaveTo(temp.Folder());
    const std::wstring path = (temp.Path() / "profiles.json").wstring();
    const std::string builtInText = StoreTest::BuiltInProfilesText();
    const std::string smallText =
        "[\r\n    {\r\n        \"name\": \"One\",\r\n        \"process\": \"one.exe\",\r\n"
        "        \"resMs\": 1.0\r\n    }\r\n]";
    // The two texts above are the only ones a reader may find; anything else counts as a torn or
    // mixed write.
    std::atomic<int> torn{0};
    const auto saveAndCheck = [&](const Core::ProfileStore& store) {
        for (int i = 0; i < 60; ++i) {
            store.SaveTo(temp.Folder());
            std::string bytes;
            // Right after its own save a thread may read either list, since the other thread can
            // save in between; only bytes that match neither count.
            Core::ReadFileBytes(path, bytes);
            if (bytes != builtInText && bytes != smallText) torn.fetch_add(1);
        }
    };
    // The small list saves on a second thread while this thread saves the built-in one, 60 times
    // each.
    std::thread other(saveAndCheck, std::cref(small));
    saveAndCheck(builtIn);
    other.join();
    EXPECT_EQ(torn.load(), 0);
    // Temporary files from both threads must all be gone once both have finished.
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"profiles.json"}), "");
}

} // namespace
