/*
 * Native threads come from a std::thread that is detached at once; its constructor throws
 * std::system_error on failure.
 */
#include "core/os/DetachedThread.h"

#include <thread>
#include <utility>

namespace Core {

void StartDetachedThread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

} // namespace Core
