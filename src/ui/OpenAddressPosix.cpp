#include "ui/OpenAddress.h"

namespace Ui {

// Native builds have no shell to hand the address to; the interface tests watch what
// would be opened through the page's own seam instead.
void OpenAddress(const std::string&) {}

} // namespace Ui
