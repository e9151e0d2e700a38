#pragma once
#include <cstdint>
#include <memory>

namespace Core {

// A manual-reset, unnamed event that a worker sleeps on and its owner signals to stop it.
// Created not signalled. Set and Reset may be called from any thread; Wait from the
// worker. On Windows it is a kernel event; natively a mutex and a condition variable.
class StopEvent {
public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    void Set();
    void Reset();
    // Waits up to timeoutMs milliseconds (0 polls). True when the event is signalled;
    // false on time-out and on a failed wait, which the workers treat alike.
    bool Wait(std::uint32_t timeoutMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Core
