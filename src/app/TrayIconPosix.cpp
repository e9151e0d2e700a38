#include "app/TrayIcon.h"

// Native builds have no notification area: the icon is never added, the tooltip text is
// kept so that the controller's behaviour can be observed.
namespace Core {

struct TrayIcon::Record {};

TrayIcon::TrayIcon() = default;
TrayIcon::~TrayIcon() = default;
bool TrayIcon::Add(HWND__*) { return false; }
bool TrayIcon::Readd() { return false; }
void TrayIcon::SetTooltip(const std::wstring& text) { tooltip = text.substr(0, 127); }
void TrayIcon::Remove() { added = false; }
bool TrayIcon::Notify(const std::wstring& title, const std::wstring& message) {
    lastNotice = title + L": " + message; // the headless host's record of what it would show
    return true;
}
void TrayIcon::ShowMenu(HWND__*, bool, unsigned int, std::optional<TrayPoint>) {}

} // namespace Core
