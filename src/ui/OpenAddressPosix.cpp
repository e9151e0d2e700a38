#include "ui/OpenAddress.h"

#include "core/os/DetachedThread.h"
#include "core/text/TextConvert.h"

namespace Ui {

void OpenAddressWith(const std::string& address, std::function<void(const std::wstring&)> open) {
    std::wstring wide = Core::Utf8ToWide(address);
    if (wide.empty() || !open) return;
    try {
        Core::StartDetachedThread([wide = std::move(wide), open = std::move(open)] { open(wide); });
    } catch (...) {
    }
}

// Native builds have no shell to hand the address to; the interface tests watch what
// would be opened through the page's own seam instead.
void OpenAddress(const std::string&) {}

} // namespace Ui
