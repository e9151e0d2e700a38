/*
 * Checks the process listing and the game scan against real processes. The listing must hold this
 * test's own executable by its bare file name. The scan must find a profile's executable while a
 * copy of an idle helper runs under that name, and must stop finding it once that process has
 * ended. DisguisedChild copies the helper into a temporary folder for this process, starts and
 * terminates it, and deletes the copy. ScanUntil polls because a start or an end may not show in
 * the listing at once.
 */
#include "core/games/ProcessScan.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Core::GameProfile;

// Keeps the trailing separator so a file name can be appended directly: C:\t\run.exe gives C:\t\.
std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L"\\/") + 1);
}

// Polls the real scan until it reports `expected` (found or not), at most `patience` ms.
bool ScanUntil(const std::vector<GameProfile>& profiles, bool expected, GameProfile& out, DWORD patience) {
    // The do-while scans at least once even when patience is zero, and returns as soon as the
    // scan's result matches expected.
    const ULONGLONG deadline = GetTickCount64() + patience;
    do {
        if (Core::ScanProcesses(profiles, out) == expected) return true;
        Sleep(20);
    } while (GetTickCount64() < deadline);
    return false;
}

// A copy of the idle helper under a game's file name in a folder of its own, removed at the end.
class DisguisedChild {
public:
    explicit DisguisedChild(const std::wstring& exeName) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id in the folder name keeps parallel test runs apart.
        folder = std::wstring(temp) + L"quorvane-scan-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + L"\\" + exeName;
        // FALSE lets the copy overwrite a file left by an earlier run with the same id. A failed
        // copy makes Launch return false.
        copied = CopyFileW((OwnFolder() + L"IdleChildWin32.exe").c_str(), path.c_str(), FALSE) != 0;
    }
    ~DisguisedChild() {
        End();
        // The image can stay mapped for a moment after the process has ended.
        for (int i = 0; i < 50 && !DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND; ++i) {
            Sleep(100);
        }
        RemoveDirectoryW(folder.c_str());
    }
    bool Launch() {
        if (!copied) return false;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        // The quoted path alone is the command line, so the child gets no arguments.
        std::wstring commandLine = L"\"" + path + L"\"";
        return CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                              nullptr, folder.c_str(), &startup, &process) != 0;
    }
    // Terminates the child and waits until it has ended.
    void End() {
        // Clearing process makes a second call do nothing, such as the one from the destructor
        // after the test called End.
        if (!process.hProcess) return;
        TerminateProcess(process.hProcess, 0);
        WaitForSingleObject(process.hProcess, 30000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        process = {};
    }

private:
    std::wstring folder;
    std::wstring path;
    bool copied = false;
    PROCESS_INFORMATION process{};
};

TEST(ProcessScanWin32, ListsRunningExecutablesWithoutFolder) {
    std::vector<std::wstring> names;
    ASSERT_TRUE(Core::ListProcessNames(names));
    wchar_t path[MAX_PATH] = {};
    std::wstring own(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    // Reduced to the bare file name, the form every listed name must have.
    own = own.substr(own.find_last_of(L"\\/") + 1);
    EXPECT_NE(std::find(names.begin(), names.end(), own), names.end());
    for (const auto& name : names) EXPECT_EQ(name.find_first_of(L"\\/"), std::wstring::npos) << name.c_str();
}

TEST(ProcessScanWin32, FindsARealProcessUntilItEnds) {
    const std::vector<GameProfile> profiles{{L"valorant.exe", L"Valorant", 1.0},
                                            {L"cs2.exe", L"Counter-Strike 2", 0.5}};
    GameProfile out;
    // A cs2.exe already running would make the found-then-gone check meaningless, so the test
    // stops here.
    ASSERT_FALSE(Core::ScanProcesses(profiles, out)) << "a cs2.exe is already running";

    // The upper-case name shows that matching ignores case.
    DisguisedChild child(L"CS2.EXE");
    ASSERT_TRUE(child.Launch());
    ASSERT_TRUE(ScanUntil(profiles, true, out, 30000));
    EXPECT_EQ(out.process, L"cs2.exe"); // the stored form, not the running "CS2.EXE"
    EXPECT_EQ(out.name, L"Counter-Strike 2");
    EXPECT_EQ(out.resMs, 0.5);

    child.End();
    GameProfile after{L"untouched", L"", 9.0};
    EXPECT_TRUE(ScanUntil(profiles, false, after, 30000));
    // A scan that finds nothing leaves out unchanged.
    EXPECT_EQ(after.process, L"untouched");
}

} // namespace
