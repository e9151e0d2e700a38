#include "core/os/StopEvent.h"

#include <windows.h>

namespace Core {

struct StopEvent::Impl {
    // Null when the event could not be made: then Wait sleeps its whole time-out and
    // reports a time-out, Set/Reset do nothing, and the workers notice a stop through
    // their running flags instead (one interval late, but without spinning).
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Impl() {
        if (handle) CloseHandle(handle);
    }
};

StopEvent::StopEvent() : impl(std::make_unique<Impl>()) {}
StopEvent::~StopEvent() = default;

void StopEvent::Set() {
    if (impl->handle) SetEvent(impl->handle);
}

void StopEvent::Reset() {
    if (impl->handle) ResetEvent(impl->handle);
}

bool StopEvent::Wait(std::uint32_t timeoutMs) {
    if (!impl->handle) {
        Sleep(timeoutMs);
        return false;
    }
    return WaitForSingleObject(impl->handle, timeoutMs) == WAIT_OBJECT_0;
}

} // namespace Core
