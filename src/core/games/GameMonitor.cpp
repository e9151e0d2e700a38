#include "core/games/GameMonitor.h"

#include "core/games/FullScreenCheck.h"
#include "core/games/ProcessScan.h"

#include <utility>

namespace Core {

GameDetector SystemGameDetector() { return GameDetector{ScanProcesses, CheckFullScreenForeground}; }

GameMonitor::GameMonitor(GameDetector gameDetector, std::uint32_t interval)
    : intervalMs(interval), detector(std::move(gameDetector)) {}

GameMonitor::~GameMonitor() { Stop(); }

bool GameMonitor::Start() {
    std::lock_guard lifecycle(lifecycleMutex);
    if (running.exchange(true)) return true;
    if (worker.joinable()) worker.join(); // a worker that ended by itself
    stopEvent.Reset();
    try {
        worker = std::thread(&GameMonitor::Run, this);
    } catch (...) {
        // Reported like any worker failure; the monitor stays stopped and startable.
        running.store(false);
        fault.RecordCurrentException("Game detection could not start");
        return false;
    }
    return true;
}

void GameMonitor::Stop() {
    std::lock_guard lifecycle(lifecycleMutex);
    running.store(false);
    stopEvent.Set();
    // Joined whenever there is a thread: also one that already left after a failure.
    if (worker.joinable()) worker.join();
}

void GameMonitor::SetProfiles(std::vector<GameProfile> newProfiles) {
    std::lock_guard lock(profilesMutex);
    profiles = std::move(newProfiles);
}

void GameMonitor::SetMode(DetectionMode newMode) { mode.store(newMode); }

void GameMonitor::Run() {
    bool wasActive = false; // per run: a new Start reports a running game again
    bool failing = false;   // the last cycle threw
    try {
        // A failed wait counts as a time-out; `running` ends the loop even then.
        while (!stopEvent.Wait(intervalMs) && running.load()) {
            try {
                RunCycle(wasActive);
                failing = false;
            } catch (...) {
                // A snapshot or a callback that throws now may work at the next cycle
                // (memory, a process list changing under the scan): skip this one.
                if (!failing) fault.RecordCurrentException("Game detection failed");
                failing = true;
            }
        }
    } catch (...) {
        fault.RecordCurrentException("Game detection stopped");
        running.store(false);
    }
}

void GameMonitor::RunCycle(bool& wasActive) {
    GameProfile found;
    const DetectionMode cycleMode = mode.load();
    bool detected = false;
    if (cycleMode == DetectionMode::ProcessOnly || cycleMode == DetectionMode::ProcessThenFullScreen) {
        std::vector<GameProfile> snapshot;
        {
            std::lock_guard lock(profilesMutex);
            snapshot = profiles;
        }
        detected = detector.scanProcesses && detector.scanProcesses(snapshot, found);
    }
    if (!detected &&
        (cycleMode == DetectionMode::FullScreenOnly || cycleMode == DetectionMode::ProcessThenFullScreen)) {
        detected = detector.checkFullScreen && detector.checkFullScreen(found);
    }

    if (detected && !wasActive) {
        wasActive = true;
        if (onGameDetected) onGameDetected(found);
    } else if (!detected && wasActive) {
        wasActive = false;
        if (onGameExited) onGameExited();
    }
}

} // namespace Core
