#include "core/effect/SystemFacts.h"

namespace Core {

// No Windows here: an unknown version, which the verdict reports as such.
SystemFacts ReadSystemFacts(bool throttlingOptOut) {
    SystemFacts facts;
    facts.throttlingOptOut = throttlingOptOut;
    return facts;
}

} // namespace Core
