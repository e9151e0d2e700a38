#pragma once
// The notification-area icon and its popup menu. It knows nothing of the rest of the
// program: everything it does goes through the four callbacks the controller sets.
#include <functional>
#include <memory>
#include <string>

struct HWND__;

namespace Core {

enum TrayCommand : unsigned int {
    ID_TRAY_SHOW = 1001,
    ID_TRAY_HIDE = 1002,
    ID_TRAY_SET_05 = 1003,
    ID_TRAY_SET_10 = 1004,
    ID_TRAY_RESTORE = 1005,
    ID_TRAY_EXIT = 1007,
};

class TrayIcon {
public:
    std::function<void()> onShowWindow;
    std::function<void()> onHideWindow;
    std::function<void()> onExit;
    std::function<void(unsigned int)> onCommand;

    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Fills the icon record for the window and adds the icon. False when the
    // notification area refused it (it may not exist yet at logon); Readd() tries again.
    bool Add(HWND__* owner);
    // Adds the icon again with the record and tooltip it had; used when the taskbar
    // is (re)created.
    bool Readd();
    void SetTooltip(const std::wstring& text);
    void Remove();
    void ShowMenu(HWND__* owner, bool windowVisible);
    // Runs the callbacks for a chosen menu command, as the menu does.
    void Dispatch(unsigned int id);

    bool IsAdded() const { return added; }
    const std::wstring& Tooltip() const { return tooltip; }

private:
    struct Record; // the platform's icon record, kept for the icon's whole life
    std::unique_ptr<Record> nid;
    bool added = false;
    std::wstring tooltip = L"Quorvane";
};

} // namespace Core
