#include "app/TrayIcon.h"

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

void TrayIcon::Dispatch(unsigned int id) {
    if (id == 0) return; // menu dismissed
    if (onCommand) onCommand(id);
    if (id == ID_TRAY_SHOW && onShowWindow) onShowWindow();
    else if (id == ID_TRAY_HIDE && onHideWindow) onHideWindow();
    else if (id == ID_TRAY_EXIT && onExit) onExit();
}

} // namespace Core
