#include "ui/OpenAddress.h"

#include "core/os/DetachedThread.h"
#include "core/text/TextConvert.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

namespace Ui {

void OpenAddressWith(const std::string& address, std::function<void(const std::wstring&)> open) {
    std::wstring wide = Core::Utf8ToWide(address);
    if (wide.empty() || !open) return;
    try {
        Core::StartDetachedThread([wide = std::move(wide), open = std::move(open)] {
            // ShellExecute may hand the address to a shell extension through COM; it must
            // find an apartment on the calling thread, and DDE of OLE 1 off.
            const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            open(wide);
            if (SUCCEEDED(com)) CoUninitialize();
        });
    } catch (...) {
        // No thread: nothing opens, as when the shell fails.
    }
}

void OpenAddress(const std::string& address) {
    OpenAddressWith(address, [](const std::wstring& wide) {
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    });
}

} // namespace Ui
