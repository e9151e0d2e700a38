#pragma once
// A real Core::GameMonitor whose detection tests are fakes that record what the worker
// saw: how many cycles ran, which profile list it scanned, whether the full-screen test
// ran. The state is shared with the worker, so it outlives whichever of them ends last.
#include "support/ControllerAccess.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ControllerTest {

struct MonitorSpy {
    struct State {
        std::mutex mutex;
        int scans = 0;
        int fullScreenChecks = 0;
        std::vector<Core::GameProfile> lastList; // the list of the last scan
        bool gameRunning = false;                // the first listed profile "runs"
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    // Builds the monitor for `controller` (1 ms between cycles) with the program's
    // callbacks: the worker only queues the events, the main thread runs them
    // (DrainGameEvents).
    void Attach(Controller& controller) {
        auto& monitor = ControllerAccess::Monitor(controller);
        monitor = Make();
        Controller* target = &controller;
        monitor->onGameDetected = [target](const Core::GameProfile& p) { target->PushGameEvent({true, p}); };
        monitor->onGameExited = [target] { target->PushGameEvent({false, {}}); };
    }

    // A monitor over the spy's fakes (1 ms between cycles), without callbacks.
    std::unique_ptr<Core::GameMonitor> Make() {
        Core::GameDetector detector;
        detector.scanProcesses = [s = state](const std::vector<Core::GameProfile>& list, Core::GameProfile& found) {
            std::lock_guard lock(s->mutex);
            ++s->scans;
            s->lastList = list;
            if (!s->gameRunning || list.empty()) return false;
            found = list.front();
            return true;
        };
        detector.checkFullScreen = [s = state](Core::GameProfile&) {
            std::lock_guard lock(s->mutex);
            ++s->fullScreenChecks;
            return false;
        };
        return std::make_unique<Core::GameMonitor>(detector, 1);
    }

    template <typename F> auto Read(F f) {
        std::lock_guard lock(state->mutex);
        return f(*state);
    }
    void SetGameRunning(bool running) {
        Read([&](State& s) { return s.gameRunning = running; });
    }
    int Scans() { return Read([](State& s) { return s.scans; }); }
    int FullScreenChecks() { return Read([](State& s) { return s.fullScreenChecks; }); }

    // Waits (up to 10 s) until the worker's state satisfies the predicate.
    bool WaitFor(const std::function<bool(State&)>& predicate) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Read([&](State& s) { return predicate(s); })) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The worker scanned exactly this list (names, processes and resolutions).
    bool WaitForList(const std::vector<Core::GameProfile>& expected) {
        return WaitFor([&](State& s) {
            if (s.lastList.size() != expected.size()) return false;
            for (std::size_t i = 0; i < expected.size(); ++i)
                if (s.lastList[i].process != expected[i].process || s.lastList[i].name != expected[i].name ||
                    s.lastList[i].resMs != expected[i].resMs)
                    return false;
            return true;
        });
    }
};

} // namespace ControllerTest
