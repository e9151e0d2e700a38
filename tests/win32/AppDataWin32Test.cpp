// The program's folder and files under Windows: the real roaming application-data folder
// of the (Wine) user, the real files in it, the real GUID calls.
#include "core/config/AppConfig.h"
#include "core/config/AppData.h"
#include "core/config/AtomicFile.h"
#include "core/games/ProfileStore.h"
#include "unit/StoreTestSupport.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <regex>
#include <set>

namespace {

// The files each test clears and puts back, the stores' files together with their .bad siblings.
const wchar_t* const kOurFiles[] = {L"config.json", L"profiles.json", L"config.json.bad", L"profiles.json.bad"};

// Works in the user's real folder, so it puts back whatever it found there.
class AppDataWin32Test : public ::testing::Test {
protected:
    // Each file that exists is read into saved under its full path and then deleted, so every test
    // starts without any of them. A missing file is not recorded and so is not recreated later.
    void SetUp() override {
        folder = Core::GetAppDataDirectory();
        for (const wchar_t* name : kOurFiles) {
            const std::wstring path = Core::JoinPath(folder, name);
            std::string bytes;
            if (Core::ReadFileBytes(path, bytes)) saved[path] = bytes;
            DeleteFileW(path.c_str());
        }
    }
    // Deletion comes first, so files the test created are removed and files that were absent at
    // the start stay absent. Only saved bytes are written back.
    void TearDown() override {
        for (const wchar_t* name : kOurFiles) DeleteFileW(Core::JoinPath(folder, name).c_str());
        for (const auto& [path, bytes] : saved) Core::WriteFileAtomic(path, bytes);
    }

    std::wstring folder;
    // Full path to the bytes found there before the test.
    std::map<std::wstring, std::string> saved;
};

TEST_F(AppDataWin32Test, FolderIsTheRoamingApplicationDataFolder) {
    wchar_t shell[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, shell), S_OK);
    EXPECT_EQ(folder, std::wstring(shell) + L"\\Quorvane");
    const wchar_t* appData = _wgetenv(L"APPDATA");
    ASSERT_NE(appData, nullptr);
    // Compared without case, since the environment value may differ in letter case from the
    // shell's path.
    EXPECT_EQ(_wcsicmp(folder.c_str(), (std::wstring(appData) + L"\\Quorvane").c_str()), 0) << appData;
    EXPECT_EQ(Core::AppConfig::GetConfigPath(), folder + L"\\config.json");
    EXPECT_EQ(Core::ProfileStore::GetProfilesPath(), folder + L"\\profiles.json");
}

TEST_F(AppDataWin32Test, StoresWriteTheirExactBytesThere) {
    Core::AppConfig config;
    config.Load();
    Core::ProfileStore store;
    store.Load();
    EXPECT_NE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // Loading when the files are missing must not create config.json.
    EXPECT_EQ(GetFileAttributesW(Core::AppConfig::GetConfigPath().c_str()), INVALID_FILE_ATTRIBUTES)
        << "loading writes nothing";

    config.Save();
    store.Save();
    EXPECT_EQ(StoreTest::ReadBytes(Core::AppConfig::GetConfigPath()),
              StoreTest::DefaultConfigText(config.telemetry_client_id));
    EXPECT_EQ(StoreTest::ReadBytes(Core::ProfileStore::GetProfilesPath()), StoreTest::BuiltInProfilesText());

    config.autoStart = true;
    config.Save();
    Core::AppConfig reread;
    reread.Load();
    EXPECT_TRUE(reread.autoStart);
    // The client id is read back from the file rather than generated again.
    EXPECT_EQ(reread.telemetry_client_id, config.telemetry_client_id);
}

TEST_F(AppDataWin32Test, TargetHeldOpenElsewhereStaysWholeAndNoTemporaryFileIsLeft) {
    // Another program holds config.json open without sharing it for delete (an editor,
    // a backup tool): the replace is refused, and the previous file must be untouched.
    ASSERT_TRUE(Core::CreateAppDataDirectory(folder));
    const std::wstring path = Core::JoinPath(folder, L"config.json");
    ASSERT_TRUE(Core::WriteFileAtomic(path, "previous"));
    // The handle shares read and write but not delete, which is what makes the replace step
    // refused.
    const HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const Core::FileResult result = Core::WriteFileAtomic(path, "replacement");
    Core::AppConfig config;
    // Save on the held file must neither throw nor change it; the bytes are still "previous"
    // afterwards.
    config.telemetry_client_id = std::string(1, 'x');
    config.Save(); // silent
    CloseHandle(holder);

    EXPECT_FALSE(result.ok);
    EXPECT_STREQ(result.step, "replace");
    EXPECT_TRUE(result.systemError == ERROR_ACCESS_DENIED || result.systemError == ERROR_SHARING_VIOLATION)
        << result.systemError;
    EXPECT_EQ(StoreTest::ReadBytes(path), "previous");
    WIN32_FIND_DATAW found;
    // Any leftover temporary file would match path followed by ".*.tmp".
    const HANDLE search = FindFirstFileW((path + L".*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left behind";
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST(ClientIdWin32, IsAnUpperCaseGuidWithoutBraces) {
    const std::regex guid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 16; ++i) {
        const std::string id = Core::GenerateClientId();
        EXPECT_TRUE(std::regex_match(id, guid)) << id;
        seen.insert(id);
    }
    // Sixteen distinct ids: no two calls returned the same value.
    EXPECT_EQ(seen.size(), 16u);
}

} // namespace
