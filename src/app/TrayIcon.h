#pragma once
// The notification-area icon and its popup menu. It knows nothing of the rest of the
// program: everything it does goes through the four callbacks its owner (the host) sets.
// Owns the platform's icon record and the tooltip it shows. Main thread only (the thread
// of the window that receives its notifications).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// What a notification of the icon asks the window to do.
enum class TrayAction { None, ToggleWindow, ShowWindow, ShowMenu };

// Notification codes (low word of the callback's lParam).
inline constexpr unsigned int kTrayContextMenu = 0x007B; // WM_CONTEXTMENU
inline constexpr unsigned int kTrayDoubleClick = 0x0203; // WM_LBUTTONDBLCLK
inline constexpr unsigned int kTrayRightUp = 0x0205;     // WM_RBUTTONUP
inline constexpr unsigned int kTraySelect = 0x0400;      // NIN_SELECT (WM_USER)
inline constexpr unsigned int kTrayKeySelect = 0x0401;   // NIN_KEYSELECT

// The rule behind ActionFor, for a shell that did or did not accept version 4.
TrayAction TrayActionFor(unsigned int event, bool version4);

// A point on the virtual screen, in physical pixels.
struct TrayPoint {
    int x = 0, y = 0;
    bool operator==(const TrayPoint&) const = default;
};

// Where the menu opens. With version 4 the notification's wParam carries the place (x in
// its low word, y in its high word, each signed): the pointer for a right click, the
// icon's anchor when the keyboard asked (Shift+F10 or the menu key on the focused icon,
// while the pointer may be anywhere). Without version 4 there is none: the pointer's
// position is used.
std::optional<TrayPoint> TrayMenuAnchor(bool version4, std::uintptr_t wParam);

// The menu item that carries the check mark: the preset in force, as the Dashboard selects
// its card (this program holds a request the system granted within 0.08 ms of the preset),
// or Restore Default when this program holds nothing. 0: none (a request of another value).
unsigned int TrayCheckedCommand(bool requestHeld, std::uint32_t grantedUnits);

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
    // A Windows notification from the icon (NIF_INFO), which Windows holds back during
    // quiet time (the first hour after setup, presentation and full-screen modes). False
    // when there is no icon to show it from. Texts are cut to the record's fields.
    bool Notify(const std::wstring& title, const std::wstring& message);
    // The last notification shown (tests).
    const std::wstring& LastNotice() const { return lastNotice; }
    void Remove();
    // `checked`: the command whose item carries the check mark (TrayCheckedCommand), or 0.
    // `anchor`: where the menu opens (MenuAnchor); none: at the pointer.
    void ShowMenu(HWND__* owner, bool windowVisible, unsigned int checked, std::optional<TrayPoint> anchor);
    // Runs the callbacks for a chosen menu command, as the menu does.
    void Dispatch(unsigned int id);

    // Double-click toggles the window; Enter or Space on the focused icon (NIN_KEYSELECT,
    // sent twice for Enter by some shells) only shows it; the menu opens on WM_CONTEXTMENU
    // (right click, Shift+F10, the menu key). A shell that refused version 4 sends only
    // WM_RBUTTONUP for the menu; one that accepted it sends WM_CONTEXTMENU after it, and
    // answering both would open the menu twice.
    TrayAction ActionFor(unsigned int event) const { return TrayActionFor(event, version4); }

    std::optional<TrayPoint> MenuAnchor(std::uintptr_t wParam) const { return TrayMenuAnchor(version4, wParam); }

    bool IsAdded() const { return added; }
    const std::wstring& Tooltip() const { return tooltip; }

private:
    struct Record; // the platform's icon record, kept for the icon's whole life
    std::unique_ptr<Record> nid;
    bool added = false;
    bool version4 = false; // the shell accepted NOTIFYICON_VERSION_4
    std::wstring tooltip = L"Quorvane";
    std::wstring lastNotice; // "title: message"
};

} // namespace Core
