#include "core/config/AutoStart.h"

#include <atomic>

// Native stand-in for development builds: there is no Run key, so the registration lives
// in memory for the life of the process, with the same results as the registry.
namespace Core {

namespace {

std::atomic<bool> registered{false};

} // namespace

bool AutoStart::SetEnabled(bool enable) {
    if (enable) {
        registered.store(true);
        return true;
    }
    return registered.exchange(false);
}

bool AutoStart::IsEnabled() {
    return registered.load();
}

bool AutoStart::FollowMovedProgram() { return false; } // nothing here names a path

} // namespace Core
