// A save killed at any moment loses nothing. Children (tests/helpers/StoreSaverWin32)
// save config.json and profiles.json through the real stores in a loop; each is killed
// with TerminateProcess after a random delay, and then both files must load, each
// exactly one whole save, the pair no more than one round apart (the save cut short is
// either not there yet or complete), and the next load leaves no temporary file.
//
// A Wine process start costs most of a kill's time, so four folders are worked on side
// by side, each by one child at a time. Prints its figures; asserts no time.
#include "support/SaveRounds.h"
#include "unit/StoreTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kLanes = 4;
constexpr int kKillsPerLane = 50;

std::wstring HelperPath() {
    wchar_t self[MAX_PATH];
    const DWORD len = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path(self, len);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"StoreSaverWin32.exe";
}

// One folder and the rounds last seen in it.
struct Lane {
    StoreTest::TempFolder temp;
    StoreTest::TempFolder scratch; // where loaded files are saved again for comparison
    std::wstring eventName;
    HANDLE ready = nullptr;
    long configRound = 0;
    long profilesRound = 0;
    int kills = 0;
    int survived = 0;
    int temporariesLeft = 0; // kills that cut a save between its temporary file and rename
    std::vector<std::string> failures;
};

// Starts a child, waits until it saves, lets it run for a random while and kills it.
bool KillOneChild(Lane& lane, std::mt19937& random) {
    ResetEvent(lane.ready);
    std::wstring commandLine = L"\"" + HelperPath() + L"\" \"" + lane.temp.Folder() + L"\" " + lane.eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &child)) {
        lane.failures.push_back("CreateProcessW failed: " + std::to_string(GetLastError()));
        return false;
    }
    CloseHandle(child.hThread);
    const HANDLE waits[2] = {lane.ready, child.hProcess};
    const DWORD started = WaitForMultipleObjects(2, waits, FALSE, 60000);
    // A round of two saves takes about 10 ms under Wine: the kill lands anywhere in the
    // first few, inside a write, a flush or a rename as often as between saves.
    if (started == WAIT_OBJECT_0)
        Sleep(std::uniform_int_distribution<DWORD>(0, 40)(random));
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    if (started != WAIT_OBJECT_0) {
        lane.failures.push_back("the child did not start saving (exit code " + std::to_string(code) + ")");
        return false;
    }
    return true;
}

int Temporaries(const std::filesystem::path& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().extension() == ".tmp" ? 1 : 0;
    return count;
}

// True when `name` is absent (allowed only before its first whole save) or holds exactly
// what saving the loaded store again writes, i.e. one whole save.
template <typename Store>
bool IsWholeSave(Lane& lane, const Store& loaded, const char* name, long lastRound, std::string& why) {
    const std::string onDisk = StoreTest::ReadBytes(lane.temp.File(name));
    if (!std::filesystem::exists(lane.temp.File(name))) {
        why = std::string(name) + " is missing";
        return lastRound == 0;
    }
    loaded.SaveTo(lane.scratch.Folder());
    why = std::string(name) + " is not one whole save: " + onDisk.substr(0, 80);
    return StoreTest::ReadBytes(lane.scratch.File(name)) == onDisk;
}

// Loads both files as the next start would and checks what the kill left.
void CheckAfterKill(Lane& lane) {
    const bool temporaries = Temporaries(lane.temp.Path()) > 0;
    Core::AppConfig config;
    config.LoadFrom(lane.temp.Folder());
    Core::ProfileStore profiles;
    profiles.LoadFrom(lane.temp.Folder());
    const long c = SaveRounds::RoundOf(config);
    const long p = SaveRounds::RoundOf(profiles);

    std::string why;
    const auto fail = [&](const std::string& what) {
        lane.failures.push_back("kill " + std::to_string(lane.kills) + ": " + what);
    };
    if (!IsWholeSave(lane, config, "config.json", lane.configRound, why))
        fail(why);
    else if (!IsWholeSave(lane, profiles, "profiles.json", lane.profilesRound, why))
        fail(why);
    else if (c < lane.configRound || p < lane.profilesRound)
        fail("a file went back to an older round");
    else if (c != p && c != p + 1)
        fail("config round " + std::to_string(c) + ", profiles " + std::to_string(p));
    else if (Temporaries(lane.temp.Path()) > 0)
        fail("a temporary file is left after the load");
    else if (std::filesystem::exists(lane.temp.File("config.json.bad")) ||
             std::filesystem::exists(lane.temp.File("profiles.json.bad")))
        fail("a file was rejected");
    else
        ++lane.survived;
    lane.temporariesLeft += temporaries ? 1 : 0;
    lane.configRound = c;
    lane.profilesRound = p;
}

void RunLane(Lane& lane, unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < kKillsPerLane; ++i) {
        ++lane.kills;
        if (!KillOneChild(lane, random))
            return;
        CheckAfterKill(lane);
    }
}

TEST(SaveKillWin32, EveryKillLeavesBothFilesWhole) {
    const unsigned seed = std::random_device()();
    std::vector<Lane> lanes(kLanes);
    for (int i = 0; i < kLanes; ++i) {
        Lane& lane = lanes[static_cast<size_t>(i)];
        lane.eventName =
            L"QuorvaneSaveKill-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(i);
        lane.ready = CreateEventW(nullptr, TRUE, FALSE, lane.eventName.c_str());
        ASSERT_NE(lane.ready, nullptr);
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int i = 0; i < kLanes; ++i)
        workers.emplace_back(RunLane, std::ref(lanes[static_cast<size_t>(i)]), seed + i);
    for (std::thread& t : workers)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int kills = 0, survived = 0, temporaries = 0;
    long rounds = 0;
    for (Lane& lane : lanes) {
        CloseHandle(lane.ready);
        kills += lane.kills;
        survived += lane.survived;
        temporaries += lane.temporariesLeft;
        rounds += lane.configRound;
        for (const std::string& f : lane.failures)
            ADD_FAILURE() << f;
    }
    std::printf(
        "[ figures  ] kill during save: %d of %d kills survived; %d cut a save after its temporary file "
        "was made; %ld rounds saved; %.1f s (%.0f ms per kill, %d folders side by side); seed %u\n",
        survived, kills, temporaries, rounds, seconds, seconds * 1000.0 * kLanes / kills, kLanes, seed);
    EXPECT_EQ(kills, kLanes * kKillsPerLane);
    EXPECT_EQ(survived, kills);
    EXPECT_GT(temporaries, 0) << "some kills must land inside a save";
    for (const Lane& lane : lanes) EXPECT_GT(lane.configRound, 0) << "every child must get to save";
}

} // namespace
