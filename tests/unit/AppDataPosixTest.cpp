// Native builds only: where the program's folder lies on Linux, and the stores' own
// Load/Save going through it.
#include "StoreTestSupport.h"
#include "core/config/AppConfig.h"
#include "core/config/AppData.h"
#include "core/games/ProfileStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

namespace {

// For each test, points XDG_CONFIG_HOME at the temporary folder's base, then restores both
// XDG_CONFIG_HOME and HOME afterwards, unsetting either one that was unset before.
class AppDataPosixTest : public ::testing::Test {
protected:
    // The original values are read in the member initialisers, before setenv runs, so the
    // destructor restores what the process had and not the test's value.
    AppDataPosixTest() : xdg(Get("XDG_CONFIG_HOME")), home(Get("HOME")) {
        ::setenv("XDG_CONFIG_HOME", temp.Base().c_str(), 1);
    }
    ~AppDataPosixTest() override {
        Restore("XDG_CONFIG_HOME", xdg);
        Restore("HOME", home);
    }

    static std::optional<std::string> Get(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

    StoreTest::TempFolder temp;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
};

// While the program's folder is only named, it lives under XDG_CONFIG_HOME, and the config and
// profile paths are built on it.
TEST_F(AppDataPosixTest, FolderFollowsXdgConfigHomeThenHome) {
    const std::wstring expected = temp.Path().wstring();
    EXPECT_EQ(Core::GetAppDataDirectory(), expected);
    EXPECT_EQ(Core::AppConfig::GetConfigPath(), expected + L"/config.json");
    EXPECT_EQ(Core::ProfileStore::GetProfilesPath(), expected + L"/profiles.json");
    EXPECT_FALSE(std::filesystem::exists(temp.Path())) << "naming the folder does not create it";

    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("HOME", "/home/u\xc3\xa9", 1);
    // An empty XDG_CONFIG_HOME counts as unset, so the folder falls back to .config under HOME;
    // the UTF-8 bytes in HOME must come back as the matching wide characters.
    EXPECT_EQ(Core::GetAppDataDirectory(), L"/home/u\u00e9/.config/Quorvane");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Core::GetAppDataDirectory(), L"/home/u\u00e9/.config/Quorvane");
    ::unsetenv("HOME");
    // With neither variable set, the folder is the current directory ".", and the paths are built
    // on it.
    EXPECT_EQ(Core::GetAppDataDirectory(), L".");
    EXPECT_EQ(Core::AppConfig::GetConfigPath(), L"./config.json");
}

TEST_F(AppDataPosixTest, StoresLoadAndSaveInTheProgramsFolder) {
    Core::AppConfig config;
    config.Load();
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path()));
    Core::ProfileStore store;
    store.Load();
    // A load from a folder without profiles.json still yields 12 built-in profiles, which Save
    // then writes out.
    EXPECT_EQ(store.profiles.size(), 12u);
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {}), "") << "loading writes nothing";

    config.Save();
    store.Save();
    EXPECT_EQ(StoreTest::ReadBytes(temp.File("config.json")),
              StoreTest::DefaultConfigText(config.telemetry_client_id));
    EXPECT_EQ(StoreTest::ReadBytes(temp.File("profiles.json")), StoreTest::BuiltInProfilesText());
}

TEST_F(AppDataPosixTest, CreatesOnlyTheLastLevel) {
    EXPECT_TRUE(Core::CreateAppDataDirectory(temp.Folder()));
    EXPECT_TRUE(Core::CreateAppDataDirectory(temp.Folder())) << "an existing folder is fine";
    // Only the last level is created: a missing parent "a" makes the call fail instead of being
    // created.
    EXPECT_FALSE(Core::CreateAppDataDirectory((temp.Base() / "a" / "b").wstring()));
}

TEST(ClientId, IsARandomUpperCaseGuidWithoutBraces) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string id = Core::GenerateClientId();
        ASSERT_TRUE(StoreTest::IsGuidText(id)) << id;
        // In the 8-4-4-4-12 layout, index 14 is the version digit and index 19 the variant digit.
        EXPECT_EQ(id[14], '4') << id;                                        // version 4: random
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id; // RFC 4122 variant
        seen.insert(id);
    }
    // 64 distinct ids out of 64 calls show that the ids do not repeat.
    EXPECT_EQ(seen.size(), 64u);
}

} // namespace
