#pragma once
// Game events cross from the game monitor's worker to the main thread here: the worker
// pushes and wakes the main thread; the main thread drains and runs the effects, so the
// interface state and the settings are only ever touched by the main thread.
#include "core/games/GameProfile.h"

#include <functional>
#include <mutex>
#include <vector>

struct GameEvent {
    bool detected = false;     // true: a game started being detected; false: detection ended
    Core::GameProfile profile; // the detected profile (empty for an exit)
};

class GameEventQueue {
public:
    // Called after every push, on the pushing thread, outside the lock (Win32: PostMessageW).
    std::function<void()> wake;

    void Push(GameEvent event);
    // Takes every queued event, oldest first.
    std::vector<GameEvent> Drain();

private:
    std::mutex mutex;
    std::vector<GameEvent> events;
};
