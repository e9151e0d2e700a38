// config.json held by another program under Windows' sharing rules, as backup tools and
// virus scanners do at logon: a handle opened with share mode 0, or a byte-range lock.
// Real files, real CreateFileW, real MoveFileExW.
#include "core/config/AppConfig.h"
#include "unit/StoreTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

const std::string kUser = "{\r\n    \"autoStart\": true,\r\n    \"telemetry_client_id\": \"0E2E0000-0000-4000-8000-0000000000AB\"\r\n}";

class HeldFileWin32 : public ::testing::Test {
protected:
    HeldFileWin32() { StoreTest::WriteBytes(temp.File("config.json"), kUser); }

    // Opened for reading without sharing anything: every other open fails with
    // ERROR_SHARING_VIOLATION until it is closed.
    HANDLE OpenUnshared() const {
        return CreateFileW(temp.File("config.json").wstring().c_str(), GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // Opened shared, with the whole file locked: reads fail with ERROR_LOCK_VIOLATION.
    HANDLE OpenLocked() const {
        const HANDLE h = CreateFileW(temp.File("config.json").wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE && !LockFile(h, 0, 0, MAXDWORD, MAXDWORD)) {
            CloseHandle(h);
            return INVALID_HANDLE_VALUE;
        }
        return h;
    }
    std::string OnDisk(const char* name = "config.json") const {
        return StoreTest::ReadBytes(temp.File(name));
    }

    StoreTest::TempFolder temp;
};

TEST_F(HeldFileWin32, LoadWaitsForAFileHeldForAMoment) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "byte-range lock" : "share mode 0");
        const HANDLE holder = locked ? OpenLocked() : OpenUnshared();
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
        std::thread release([holder] {
            Sleep(600);
            CloseHandle(holder);
        });
        Core::AppConfig config;
        config.LoadFrom(temp.Folder());
        release.join();
        EXPECT_TRUE(config.autoStart);
        EXPECT_EQ(config.telemetry_client_id, "0E2E0000-0000-4000-8000-0000000000AB");
    }
}

TEST_F(HeldFileWin32, FileHeldThroughoutIsNeitherReadNorReplaced) {
    const HANDLE holder = OpenUnshared();
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        Core::AppConfig config;
        config.LoadFrom(temp.Folder()); // gives up after about two seconds
        EXPECT_FALSE(config.autoStart);
        config.benchmarkRunning = true;
        config.SaveTo(temp.Folder());
        EXPECT_EQ(config.SaveFailure(), "config.json is in use by another program");
        config.SaveTo(temp.Folder(), Core::SaveWait::Briefly); // the last save of a run
    }
    CloseHandle(holder);
    EXPECT_EQ(OnDisk(), kUser);
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"config.json"}), "") << "no .bad, no temporary file";
}

TEST_F(HeldFileWin32, FileHeldAtStartIsKeptAsBadByTheFirstSaveAfterItIsFreed) {
    const HANDLE holder = OpenUnshared();
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    Core::AppConfig config;
    config.LoadFrom(temp.Folder());
    config.benchmarkRunning = true;
    config.SaveTo(temp.Folder());
    CloseHandle(holder);
    EXPECT_EQ(OnDisk(), kUser);

    config.SaveTo(temp.Folder());
    EXPECT_EQ(config.SaveFailure(), "");
    EXPECT_EQ(OnDisk("config.json.bad"), kUser);
    Core::AppConfig reread;
    reread.LoadFrom(temp.Folder());
    EXPECT_TRUE(reread.benchmarkRunning);
    EXPECT_EQ(reread.telemetry_client_id, config.telemetry_client_id);
}

} // namespace
