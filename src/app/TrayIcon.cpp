/*
 * Pure rules behind the tray icon: the action a notification asks for, where the menu opens, which
 * item is checked, and how a chosen command reaches the callbacks.
 */
#include "app/TrayIcon.h"

#include <cmath>

namespace Core {

TrayAction TrayActionFor(unsigned int event, bool version4) {
    switch (event) {
    case kTrayDoubleClick: return TrayAction::ToggleWindow;
    case kTrayKeySelect: return TrayAction::ShowWindow;
    case kTrayContextMenu: return version4 ? TrayAction::ShowMenu : TrayAction::None;
    case kTrayRightUp: return version4 ? TrayAction::None : TrayAction::ShowMenu;
    default: return TrayAction::None;
    }
}

std::optional<TrayPoint> TrayMenuAnchor(bool version4, std::uintptr_t wParam) {
    if (!version4) return std::nullopt;
    // GET_X_LPARAM / GET_Y_LPARAM: a monitor left of or above the primary has negative
    // coordinates.
    const auto word = [](std::uintptr_t w) { return static_cast<int>(static_cast<std::int16_t>(w & 0xFFFF)); };
    return TrayPoint{word(wParam), word(wParam >> 16)};
}

unsigned int TrayCheckedCommand(bool requestHeld, std::uint32_t grantedUnits) {
    if (!requestHeld) return ID_TRAY_RESTORE;
    // The division reads grantedUnits as 100 ns units: 5000 is 0.5 ms, and 10100 (1.01 ms) still
    // checks the 1 ms item.
    const auto near = [grantedUnits](double ms) { return std::fabs(grantedUnits / 10000.0 - ms) < 0.08; };
    if (near(0.5)) return ID_TRAY_SET_05;
    if (near(1.0)) return ID_TRAY_SET_10;
    return 0;
}

void TrayIcon::Dispatch(unsigned int id) {
    if (id == 0) return; // menu dismissed
    // onCommand runs for every chosen command, before the show, hide or exit callback.
    if (onCommand) onCommand(id);
    if (id == ID_TRAY_SHOW && onShowWindow) onShowWindow();
    else if (id == ID_TRAY_HIDE && onHideWindow) onHideWindow();
    else if (id == ID_TRAY_EXIT && onExit) onExit();
}

} // namespace Core
