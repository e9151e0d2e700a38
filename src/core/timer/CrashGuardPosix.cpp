#include "core/timer/CrashGuard.h"

// Natively only the at-exit hook is installed (by the portable part); there is no
// unhandled-exception filter or console handler list to join. Handler can still be
// called directly.
namespace Core {

void* CrashGuard::InstallSystemHooks() { return nullptr; }

void CrashGuard::RemoveSystemHooks(void* /*previous*/) {}

} // namespace Core
