/*
 * Native stop event: a flag guarded by a mutex, plus a condition variable that wakes waiters; Set
 * raises the flag until Reset, so every later Wait returns at once.
 */
#include "core/os/StopEvent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Core {

struct StopEvent::Impl {
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
};

StopEvent::StopEvent() : impl(std::make_unique<Impl>()) {}
StopEvent::~StopEvent() = default;

void StopEvent::Set() {
    {
        std::lock_guard lock(impl->mutex);
        impl->signalled = true;
    }
    // The flag was set under the lock, so a waiter that checks it cannot miss the change even if
    // it starts waiting after this notify.
    impl->changed.notify_all();
}

void StopEvent::Reset() {
    std::lock_guard lock(impl->mutex);
    impl->signalled = false;
}

bool StopEvent::Wait(std::uint32_t timeoutMs) {
    // The predicate form rechecks the flag after spurious wake-ups and returns its final value, so
    // true always means signalled.
    std::unique_lock lock(impl->mutex);
    // steady_clock inside wait_for: a wall-clock change neither shortens nor stretches it.
    return impl->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return impl->signalled; });
}

} // namespace Core
