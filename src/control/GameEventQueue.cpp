/*
 * Push appends under the lock and calls wake after releasing it; Drain swaps out the whole queue
 * at once.
 */
#include "control/GameEventQueue.h"

void GameEventQueue::Push(GameEvent event) {
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    if (wake) wake();
}

std::vector<GameEvent> GameEventQueue::Drain() {
    std::lock_guard lock(mutex);
    std::vector<GameEvent> out;
    out.swap(events);
    return out;
}
