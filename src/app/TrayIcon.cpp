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

unsigned int TrayCheckedCommand(bool requestHeld, std::uint32_t grantedUnits) {
    if (!requestHeld) return ID_TRAY_RESTORE;
    const auto near = [grantedUnits](double ms) { return std::fabs(grantedUnits / 10000.0 - ms) < 0.08; };
    if (near(0.5)) return ID_TRAY_SET_05;
    if (near(1.0)) return ID_TRAY_SET_10;
    return 0;
}

void TrayIcon::Dispatch(unsigned int id) {
    if (id == 0) return; // menu dismissed
    if (onCommand) onCommand(id);
    if (id == ID_TRAY_SHOW && onShowWindow) onShowWindow();
    else if (id == ID_TRAY_HIDE && onHideWindow) onHideWindow();
    else if (id == ID_TRAY_EXIT && onExit) onExit();
}

} // namespace Core
