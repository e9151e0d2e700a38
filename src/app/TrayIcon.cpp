#include "app/TrayIcon.h"

namespace Core {

void TrayIcon::Dispatch(unsigned int id) {
    if (id == 0) return; // menu dismissed
    if (onCommand) onCommand(id);
    if (id == ID_TRAY_SHOW && onShowWindow) onShowWindow();
    else if (id == ID_TRAY_HIDE && onHideWindow) onHideWindow();
    else if (id == ID_TRAY_EXIT && onExit) onExit();
}

} // namespace Core
