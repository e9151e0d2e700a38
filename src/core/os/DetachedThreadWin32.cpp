#include "core/os/DetachedThread.h"

#include <windows.h>

#include <process.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace Core {

namespace {

unsigned __stdcall RunDetached(void* parameter) {
    const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
    try {
        (*work)();
    } catch (...) {
        std::terminate(); // as an exception leaving a std::thread would
    }
    return 0;
}

} // namespace

void StartDetachedThread(std::function<void()> work) {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    // _beginthreadex, not CreateThread: the C runtime sets up its per-thread state.
    const uintptr_t thread = _beginthreadex(nullptr, 0, RunDetached, owned.get(), 0, nullptr);
    if (thread == 0) throw std::system_error(errno != 0 ? errno : EAGAIN, std::generic_category(), "_beginthreadex");
    owned.release(); // the thread owns it now
    CloseHandle(reinterpret_cast<HANDLE>(thread));
}

} // namespace Core
