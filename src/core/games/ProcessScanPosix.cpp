#include "core/games/ProcessScan.h"

namespace Core {

// The native build exists to test the logic under sanitizers; it has no process
// snapshot, so a scan there finds nothing (as a failed snapshot does on Windows).
bool ListProcessNames(std::vector<std::wstring>&) { return false; }

} // namespace Core
