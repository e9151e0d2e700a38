/*
 * Drives GameMonitor's worker with a FakeSystem. Its Detector hands the monitor two callbacks: one
 * runs the real process matcher over a list of names, the other runs the real full-screen check
 * over a flag. Every cycle is counted under one mutex and condition variable. Tests set the
 * running names, the flag, the profiles and the mode, then block in WaitCycles or WaitEvents until
 * the worker catches up. They then compare the log of onGameDetected and onGameExited calls,
 * usually after Stop so the log no longer changes. The last test calls Start, Stop, SetMode and
 * SetProfiles from three threads at once.
 */
#include "core/games/FullScreenCheck.h"
#include "core/games/GameMonitor.h"
#include "core/games/ProcessScan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Core::DetectionMode;
using Core::GameProfile;

constexpr std::uint32_t kInterval = 20;   // ms between cycles in these tests
constexpr auto kPatience = 20s;           // generous: sanitizers and Wine are slow

// A pretend system: running executables and a full-screen flag the tests change, and a
// log of cycles and callbacks the tests wait on. The real matcher runs over its names.
class FakeSystem {
public:
    // The first callback is the process scan and the second the full-screen check. Each calls
    // Record only after its test has finished, so a counted cycle is a finished one.
    Core::GameDetector Detector() {
        return {[this](const std::vector<GameProfile>& profiles, GameProfile& out) {
                    // The lister only copies the names and counts a snapshot. ScanProcessesWith
                    // does the matching, so the rules for case and profile lookup are the real
                    // ones (CS2.EXE below matches cs2.exe).
                    const auto lister = [this](std::vector<std::wstring>& names) {
                        std::lock_guard lock(mutex);
                        ++snapshots;
                        names = running;
                        return true;
                    };
                    // Snapshots counts lister calls and scans counts callback calls. They differ
                    // when the matcher never lists, as with an empty profile list, where
                    // EmptyListStillChecksFullScreen expects zero snapshots.
                    const bool found = Core::ScanProcessesWith(lister, profiles, out);
                    Record(scans);
                    return found;
                },
                [this](GameProfile& out) {
                    const bool found = Core::CheckFullScreenForegroundWith(
                        [this] {
                            std::lock_guard lock(mutex);
                            Core::ForegroundWindowInfo info;
                            // One flag sets both present and monitorKnown. Both rectangles keep
                            // their defaults, and the tests expect that to count as full screen
                            // whenever the flag is on.
                            info.present = info.monitorKnown = fullScreen;
                            return info;
                        },
                        out);
                    Record(fullScreenChecks);
                    return found;
                }};
    }

    void Attach(Core::GameMonitor& monitor) {
        // These run on the worker thread. They append under the shared mutex and notify, so
        // WaitEvents wakes.
        monitor.onGameDetected = [this](const GameProfile& profile) {
            std::lock_guard lock(mutex);
            events.push_back(L"detected " + profile.process + L" " + profile.name);
            changed.notify_all();
        };
        monitor.onGameExited = [this] {
            std::lock_guard lock(mutex);
            events.push_back(L"exited");
            changed.notify_all();
        };
    }

    void SetRunning(std::vector<std::wstring> names) {
        std::lock_guard lock(mutex);
        running = std::move(names);
    }
    void SetFullScreen(bool on) {
        std::lock_guard lock(mutex);
        fullScreen = on;
    }

    // Waits until `count` cycles more than now have run (each cycle asks at least one test).
    bool WaitCycles(int count) {
        std::unique_lock lock(mutex);
        // The target is fixed when the call is made, so `count` further cycles are needed whatever
        // ran before. For example, with 3 scans and 2 checks, WaitCycles(2) waits for a sum of 7.
        // After kPatience it returns false, so a stuck monitor fails the ASSERT instead of hanging
        // the test.
        const int target = scans + fullScreenChecks + count;
        return changed.wait_for(lock, kPatience, [&] { return scans + fullScreenChecks >= target; });
    }
    bool WaitEvents(size_t count) {
        std::unique_lock lock(mutex);
        // Waits for a total, not for new events: callers pass the running count they expect.
        return changed.wait_for(lock, kPatience, [&] { return events.size() >= count; });
    }
    std::vector<std::wstring> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    int Scans() {
        std::lock_guard lock(mutex);
        return scans;
    }
    int FullScreenChecks() {
        std::lock_guard lock(mutex);
        return fullScreenChecks;
    }
    int Snapshots() {
        std::lock_guard lock(mutex);
        return snapshots;
    }
    std::set<std::thread::id> Threads() {
        std::lock_guard lock(mutex);
        return threads;
    }

private:
    // Stores the caller's thread id so SecondStartKeepsOneWorker can count distinct worker
    // threads.
    void Record(int& counter) {
        std::lock_guard lock(mutex);
        ++counter;
        threads.insert(std::this_thread::get_id());
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::wstring> running;
    bool fullScreen = false;
    int scans = 0;
    int fullScreenChecks = 0;
    int snapshots = 0;
    std::set<std::thread::id> threads;
    std::vector<std::wstring> events;
};

// The fields are process, name and resMs, in that order.
const GameProfile kCs2{L"cs2.exe", L"Counter-Strike 2", 0.5};
const GameProfile kDota{L"dota2.exe", L"Dota 2", 1.0};

TEST(GameMonitor, FirstCycleWaitsOneInterval) {
    FakeSystem system;
    system.SetRunning({L"cs2.exe"});
    // An interval no test run reaches: a cycle at Start would show, and Stop must not wait it out.
    Core::GameMonitor monitor(system.Detector(), 600000);
    system.Attach(monitor);
    monitor.SetProfiles({kCs2});
    monitor.Start();
    // Stop right after Start. With a ten-minute interval, a scan could only have run if the worker
    // tested before its first wait.
    monitor.Stop();
    EXPECT_EQ(system.Scans(), 0);
    EXPECT_TRUE(system.Events().empty());
}

TEST(GameMonitor, ReportsOnlyChanges) {
    FakeSystem system;
    Core::GameMonitor monitor(system.Detector(), kInterval);
    system.Attach(monitor);
    monitor.SetProfiles({kCs2, kDota});
    monitor.Start();
    // Nothing runs yet, so two quiet cycles must raise no event.
    ASSERT_TRUE(system.WaitCycles(2));
    EXPECT_TRUE(system.Events().empty());

    system.SetRunning({L"CS2.EXE"});
    ASSERT_TRUE(system.WaitEvents(1));
    // Switching straight to another profiled game is no change: the active state goes on.
    system.SetRunning({L"cs2.exe", L"dota2.exe"});
    ASSERT_TRUE(system.WaitCycles(2));
    system.SetRunning({L"dota2.exe"});
    ASSERT_TRUE(system.WaitCycles(2));
    // The later WaitCycles gives the monitor room to raise anything extra before Stop, so the
    // final log proves no repeats.
    system.SetRunning({});
    ASSERT_TRUE(system.WaitEvents(2));
    ASSERT_TRUE(system.WaitCycles(2));
    monitor.Stop();
    EXPECT_EQ(system.Events(), (std::vector<std::wstring>{L"detected cs2.exe Counter-Strike 2", L"exited"}));
}

TEST(GameMonitor, StopRaisesNothingAndRestartReportsAgain) {
    FakeSystem system;
    system.SetRunning({L"cs2.exe"});
    Core::GameMonitor monitor(system.Detector(), kInterval);
    system.Attach(monitor);
    monitor.SetProfiles({kCs2});
    monitor.Start();
    ASSERT_TRUE(system.WaitEvents(1));
    monitor.Stop();
    monitor.Stop(); // no-op
    EXPECT_EQ(system.Events().size(), 1u);

    // The restart reports the still-running game again, so the active state does not survive Stop.
    monitor.Start();
    ASSERT_TRUE(system.WaitEvents(2));
    monitor.Stop();
    EXPECT_EQ(system.Events(), (std::vector<std::wstring>(2, L"detected cs2.exe Counter-Strike 2")));
}

TEST(GameMonitor, SecondStartKeepsOneWorker) {
    FakeSystem system;
    Core::GameMonitor monitor(system.Detector(), kInterval);
    // No profiles and no callbacks: the detector still counts cycles, and every recorded id must
    // belong to one thread.
    monitor.Start();
    monitor.Start();
    ASSERT_TRUE(system.WaitCycles(4));
    monitor.Stop();
    EXPECT_EQ(system.Threads().size(), 1u);
}

TEST(GameMonitor, ModeChoosesTheTests) {
    const struct {
        DetectionMode mode;
        std::vector<std::wstring> running;
        bool scans;
        bool checksFullScreen;
        std::wstring detected;
    } cases[] = {
        {DetectionMode::ProcessOnly, {L"cs2.exe"}, true, false, L"detected cs2.exe Counter-Strike 2"},
        {DetectionMode::ProcessOnly, {}, true, false, L""},
        {DetectionMode::FullScreenOnly, {L"cs2.exe"}, false, true, L"detected unknown Full-screen Application"},
        {DetectionMode::ProcessThenFullScreen, {L"cs2.exe"}, true, false, L"detected cs2.exe Counter-Strike 2"},
        {DetectionMode::ProcessThenFullScreen, {}, true, true, L"detected unknown Full-screen Application"},
    };
    for (const auto& c : cases) {
        // Cast so that the trace prints the enumerator's number.
        SCOPED_TRACE(static_cast<int>(c.mode));
        FakeSystem system;
        system.SetRunning(c.running);
        system.SetFullScreen(true);
        Core::GameMonitor monitor(system.Detector(), kInterval);
        system.Attach(monitor);
        monitor.SetProfiles({kCs2});
        monitor.SetMode(c.mode);
        monitor.Start();
        // Three cycles give every mode time to run each test it uses. At most one event may
        // follow, because the state stays active once detected.
        ASSERT_TRUE(system.WaitCycles(3));
        monitor.Stop();
        EXPECT_EQ(system.Scans() > 0, c.scans);
        EXPECT_EQ(system.FullScreenChecks() > 0, c.checksFullScreen);
        const auto events = system.Events();
        // In ProcessThenFullScreen, a matched process means the full-screen check never runs at
        // all. The first event shows which test fired.
        EXPECT_EQ(events.empty() ? L"" : events.front(), c.detected);
        EXPECT_LE(events.size(), 1u);
    }
}

// With no profiles the lister is never called, yet the full-screen check still runs and reports.
TEST(GameMonitor, EmptyListStillChecksFullScreen) {
    FakeSystem system;
    system.SetRunning({L"cs2.exe"});
    system.SetFullScreen(true);
    Core::GameMonitor monitor(system.Detector(), kInterval);
    system.Attach(monitor);
    monitor.SetMode(DetectionMode::ProcessThenFullScreen);
    monitor.Start();
    ASSERT_TRUE(system.WaitEvents(1));
    monitor.Stop();
    EXPECT_EQ(system.Snapshots(), 0);
    EXPECT_EQ(system.Events().front(), L"detected unknown Full-screen Application");
}

TEST(GameMonitor, ChangesTakeEffectAtTheNextCycle) {
    FakeSystem system;
    system.SetRunning({L"cs2.exe"});
    system.SetFullScreen(true);
    Core::GameMonitor monitor(system.Detector(), kInterval);
    system.Attach(monitor);
    monitor.SetProfiles({kCs2});
    monitor.Start();
    ASSERT_TRUE(system.WaitEvents(1));
    // A list without the active game's executable ends the activity.
    monitor.SetProfiles({kDota});
    ASSERT_TRUE(system.WaitEvents(2));
    // Active through the full-screen test only, then that test is switched off.
    monitor.SetMode(DetectionMode::ProcessThenFullScreen);
    ASSERT_TRUE(system.WaitEvents(3));
    monitor.SetMode(DetectionMode::ProcessOnly);
    ASSERT_TRUE(system.WaitEvents(4));
    // A value outside the enumeration runs neither test: an active game ends.
    monitor.SetProfiles({kCs2});
    ASSERT_TRUE(system.WaitEvents(5));
    monitor.SetMode(static_cast<DetectionMode>(7));
    ASSERT_TRUE(system.WaitEvents(6));
    monitor.Stop();
    EXPECT_EQ(system.Events(), (std::vector<std::wstring>{
                                   L"detected cs2.exe Counter-Strike 2",
                                   L"exited",
                                   L"detected unknown Full-screen Application",
                                   L"exited",
                                   L"detected cs2.exe Counter-Strike 2",
                                   L"exited",
                               }));
}

// No Attach, so detection and exit happen with empty callbacks. The test passes only if the
// monitor skips them, because calling an empty std::function throws.
TEST(GameMonitor, EmptyCallbacksAreSkipped) {
    FakeSystem system;
    system.SetRunning({L"cs2.exe"});
    Core::GameMonitor monitor(system.Detector(), kInterval);
    monitor.SetProfiles({kCs2});
    monitor.Start();
    ASSERT_TRUE(system.WaitCycles(2));
    system.SetRunning({});
    ASSERT_TRUE(system.WaitCycles(2));
    monitor.Stop();
}

// Start, Stop, SetProfiles and SetMode from several threads at once, with callbacks
// running: ThreadSanitizer (native-tsan) checks that nothing races.
TEST(GameMonitor, OverlappingStartAndStopAreClean) {
    FakeSystem system;
    system.SetRunning({L"cs2.exe"});
    system.SetFullScreen(true);
    // A 1 ms interval makes cycles and callbacks overlap the storm of starts and stops as much as
    // possible.
    Core::GameMonitor monitor(system.Detector(), 1);
    system.Attach(monitor);
    monitor.SetProfiles({kCs2});

    auto storm = [&monitor](int seed) {
        for (int i = 0; i < 200; ++i) {
            // The seed shifts which iterations stop. Seed 0 stops at i = 0, 3, 6, and seed 1 at i
            // = 2, 5, 8, so the two threads interleave Start and Stop differently.
            if ((i + seed) % 3 == 0) {
                monitor.Stop();
            } else {
                monitor.Start();
            }
            if (i % 16 == 0) std::this_thread::yield();
        }
    };
    std::thread first(storm, 0);
    std::thread second(storm, 1);
    std::thread third([&monitor] {
        for (int i = 0; i < 200; ++i) {
            // Cycles through mode values 0, 1 and 2 while the profile list alternates between
            // empty and kCs2.
            monitor.SetMode(static_cast<DetectionMode>(i % 3));
            monitor.SetProfiles(i % 2 ? std::vector<GameProfile>{kCs2} : std::vector<GameProfile>{});
        }
    });
    first.join();
    second.join();
    third.join();
    // The final Stop leaves a known state whatever call the storm ended on.
    monitor.Stop();

    // Still usable afterwards: a fresh start reports the running game.
    const size_t before = system.Events().size();
    monitor.SetProfiles({kCs2});
    monitor.SetMode(DetectionMode::ProcessOnly);
    monitor.Start();
    ASSERT_TRUE(system.WaitEvents(before + 1));
    monitor.Stop();
    EXPECT_EQ(system.Events().back(), L"detected cs2.exe Counter-Strike 2");
}

} // namespace
