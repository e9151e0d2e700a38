#pragma once
// The Gaming Mode worker: every interval it runs the detection tests and reports the
// change from idle to active and back to its owner.
#include "core/games/DetectionMode.h"
#include "core/games/GameProfile.h"
#include "core/os/StopEvent.h"
#include "core/os/WorkerFault.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Core {

// The two tests a cycle may run. Production binds the real process scan and full-screen
// test; tests bind fakes.
struct GameDetector {
    std::function<bool(const std::vector<GameProfile>&, GameProfile&)> scanProcesses;
    std::function<bool(GameProfile&)> checkFullScreen;
};

GameDetector SystemGameDetector();

class GameMonitor {
public:
    explicit GameMonitor(GameDetector detector = SystemGameDetector(), std::uint32_t intervalMs = 500);
    ~GameMonitor(); // stops the worker first
    GameMonitor(const GameMonitor&) = delete;
    GameMonitor& operator=(const GameMonitor&) = delete;

    // No-op while running. The first cycle runs one interval after the start, and a game
    // that is already running is reported then (also after a Stop and a new Start). False
    // when no thread could be started: the monitor stays stopped and says why in TakeFault.
    bool Start();
    // No-op while stopped. Wakes the worker, waits for it to leave, raises no callback.
    void Stop();
    bool IsRunning() const { return running.load(); }
    // Main thread: what went wrong since the last call. A cycle whose tests or callbacks
    // throw is skipped and the worker goes on; only the first of a run of failing cycles
    // is reported.
    std::optional<std::string> TakeFault() { return fault.TakeNew(); }
    // Replaces the monitor's copy of the profile list; the next cycle uses it.
    void SetProfiles(std::vector<GameProfile> newProfiles);
    // The next cycle uses the new mode.
    void SetMode(DetectionMode newMode);

private:
    void Run();
    // One detection pass; wasActive is the worker's idle/active state.
    void RunCycle(bool& wasActive);

    std::uint32_t intervalMs; // before the first cycle and between cycles
    std::atomic<DetectionMode> mode{DetectionMode::ProcessOnly};
    std::atomic<bool> running{false};
    StopEvent stopEvent; // the worker's only sleep
    std::thread worker;
    WorkerFault fault;
    std::mutex profilesMutex; // held for one move or one copy, never during a test or callback
    std::vector<GameProfile> profiles;

public:
    // Assigned once by the owner before the first Start. Both run on the worker thread,
    // outside every lock of the monitor, and must not call Start or Stop.
    std::function<void(const GameProfile&)> onGameDetected; // idle -> active
    std::function<void()> onGameExited;                      // active -> idle

private:
    GameDetector detector;
    // Serialises Start and Stop: without it a Stop overlapping a Start on another thread
    // could join a worker whose thread object is still being assigned.
    std::mutex lifecycleMutex;
};

} // namespace Core
