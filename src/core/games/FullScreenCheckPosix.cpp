#include "core/games/FullScreenCheck.h"

namespace Core {

// The native build has no window system to ask: nothing is ever in front.
ForegroundWindowInfo ProbeForegroundWindow() { return {}; }

} // namespace Core
