#include "core/games/GameMonitor.h"

#include "core/games/FullScreenCheck.h"
#include "core/games/ProcessScan.h"

#include <utility>

namespace Core {

GameDetector SystemGameDetector() { return GameDetector{ScanProcesses, CheckFullScreenForeground}; }

GameMonitor::GameMonitor(GameDetector gameDetector, std::uint32_t interval)
    : intervalMs(interval), detector(std::move(gameDetector)) {}

GameMonitor::~GameMonitor() { Stop(); }

void GameMonitor::Start() {
    std::lock_guard lifecycle(lifecycleMutex);
    if (running.exchange(true)) return;
    stopEvent.Reset();
    try {
        worker = std::thread(&GameMonitor::Run, this);
    } catch (...) {
        // The failure is the caller's to handle; the monitor stays stopped and startable.
        running.store(false);
        throw;
    }
}

void GameMonitor::Stop() {
    std::lock_guard lifecycle(lifecycleMutex);
    if (!running.exchange(false)) return;
    stopEvent.Set();
    worker.join();
}

void GameMonitor::SetProfiles(std::vector<GameProfile> newProfiles) {
    std::lock_guard lock(profilesMutex);
    profiles = std::move(newProfiles);
}

void GameMonitor::SetMode(DetectionMode newMode) { mode.store(newMode); }

void GameMonitor::Run() {
    bool wasActive = false; // per run: a new Start reports a running game again
    // A failed wait counts as a time-out; `running` ends the loop even then.
    while (!stopEvent.Wait(intervalMs) && running.load()) {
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
}

} // namespace Core
