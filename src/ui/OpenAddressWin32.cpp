#include "ui/OpenAddress.h"

#include "core/text/TextConvert.h"

#include <windows.h>
#include <shellapi.h>

namespace Ui {

void OpenAddress(const std::string& address) {
    const std::wstring wide = Core::Utf8ToWide(address);
    if (wide.empty()) return;
    ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace Ui
