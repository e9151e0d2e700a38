#include "app/TrayIcon.h"

#include "app/AppMessages.h"
#include "app/DpiWin32.h"
#include "core/os/DetachedThread.h"

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cwchar>
#include <iterator>
#include <future>
#include <memory>

namespace Core {

struct TrayIcon::Record {
    NOTIFYICONDATAW data{};
    bool ownsIcon = false; // the icon was made by LoadImageW for us, not a shared one

    // The program's icon at the small-icon size of the system DPI, which is the DPI the
    // notification area draws at (a 16-pixel icon would be blurred up at 150 %).
    void LoadTrayIcon() {
        ReleaseIcon();
        const UINT dpi = Dpi::ForSystem();
        data.hIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON,
                                                   Dpi::SystemMetric(SM_CXSMICON, dpi),
                                                   Dpi::SystemMetric(SM_CYSMICON, dpi), 0));
        ownsIcon = data.hIcon != nullptr;
        if (data.hIcon == nullptr) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    }
    void ReleaseIcon() {
        if (ownsIcon && data.hIcon != nullptr) DestroyIcon(data.hIcon);
        data.hIcon = nullptr;
        ownsIcon = false;
    }
};

TrayIcon::TrayIcon() : nid(std::make_unique<Record>()) {}

TrayIcon::~TrayIcon() {
    Remove();
    nid->ReleaseIcon();
    // Callbacks go in reverse order of declaration.
    onCommand = nullptr;
    onExit = nullptr;
    onHideWindow = nullptr;
    onShowWindow = nullptr;
}

bool TrayIcon::Add(HWND__* owner) {
    NOTIFYICONDATAW& d = nid->data;
    d = NOTIFYICONDATAW{};
    d.cbSize = sizeof(NOTIFYICONDATAW);
    d.hWnd = owner;
    d.uID = 1;
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    d.uCallbackMessage = WM_TRAYICON;
    wcsncpy(d.szTip, tooltip.c_str(), 127);
    d.uVersion = NOTIFYICON_VERSION_4;
    return Readd();
}

bool TrayIcon::Readd() {
    NOTIFYICONDATAW& d = nid->data;
    if (d.hWnd == nullptr) return false;
    // A new taskbar may come with a new DPI (logon after a change of the scaling).
    nid->LoadTrayIcon();
    // After an earlier tooltip update the flags hold NIF_TIP only; an add needs them all.
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    if (added) Shell_NotifyIconW(NIM_DELETE, &d);
    added = Shell_NotifyIconW(NIM_ADD, &d) != FALSE;
    version4 = added && Shell_NotifyIconW(NIM_SETVERSION, &d) != FALSE;
    return added;
}

void TrayIcon::SetTooltip(const std::wstring& text) {
    tooltip = text.substr(0, 127);
    NOTIFYICONDATAW& d = nid->data;
    wcsncpy(d.szTip, tooltip.c_str(), 127);
    d.szTip[127] = L'\0';
    // With version 4 the shell shows the standard tooltip only while NIF_SHOWTIP is in
    // every update, not just in the add.
    d.uFlags = NIF_TIP | NIF_SHOWTIP;
    Shell_NotifyIconW(NIM_MODIFY, &d);
}

bool TrayIcon::Notify(const std::wstring& title, const std::wstring& message) {
    if (!added) return false;
    NOTIFYICONDATAW d = nid->data; // the window and id; the rest is this notification's
    d.uFlags = NIF_INFO | NIF_SHOWTIP;
    wcsncpy(d.szInfoTitle, title.c_str(), std::size(d.szInfoTitle) - 1);
    d.szInfoTitle[std::size(d.szInfoTitle) - 1] = L'\0';
    wcsncpy(d.szInfo, message.c_str(), std::size(d.szInfo) - 1);
    d.szInfo[std::size(d.szInfo) - 1] = L'\0';
    d.dwInfoFlags = NIIF_WARNING | NIIF_RESPECT_QUIET_TIME;
    lastNotice = title + L": " + message;
    return Shell_NotifyIconW(NIM_MODIFY, &d) != FALSE;
}

void TrayIcon::Remove() {
    if (!added) return;
    added = false;
    // The shell answers at once on Windows. Wine's standalone notification area hides
    // its own window when the last icon goes and waits 2 s for a window manager that
    // Xvfb does not have before it answers, and exit would wait with it. So the removal
    // runs on a thread of its own, waited for a moment only: the shell has the request by
    // then and completes it whether or not this process is still there. The thread owns
    // a copy of the record (only the window and id matter to a removal).
    NOTIFYICONDATAW removal = nid->data;
    removal.uFlags = 0;
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> answer = answered->get_future();
    try {
        Core::StartDetachedThread([removal, answered]() mutable {
            Shell_NotifyIconW(NIM_DELETE, &removal);
            answered->set_value();
        });
    } catch (...) {
        Shell_NotifyIconW(NIM_DELETE, &removal); // no thread: wait for the shell here
        return;
    }
    answer.wait_for(std::chrono::milliseconds(150));
}

void TrayIcon::ShowMenu(HWND__* owner, bool windowVisible, unsigned int checked, std::optional<TrayPoint> anchor) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    if (windowVisible) AppendMenuW(menu, MF_STRING, ID_TRAY_HIDE, L"Hide Window");
    else AppendMenuW(menu, MF_STRING, ID_TRAY_SHOW, L"Show Window");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const auto mark = [checked](unsigned int id) -> UINT { return MF_STRING | (id == checked ? MF_CHECKED : 0); };
    AppendMenuW(menu, mark(ID_TRAY_SET_05), ID_TRAY_SET_05, L"Set 0.5ms");
    AppendMenuW(menu, mark(ID_TRAY_SET_10), ID_TRAY_SET_10, L"Set 1.0ms");
    AppendMenuW(menu, mark(ID_TRAY_RESTORE), ID_TRAY_RESTORE, L"Restore Default");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, ID_TRAY_EXIT, L"Exit Quorvane");
    // Foreground first, or the menu stays open when the user clicks elsewhere.
    SetForegroundWindow(owner);
    POINT pt{};
    if (anchor) pt = {anchor->x, anchor->y};
    else GetCursorPos(&pt);
    const UINT id = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, owner, nullptr));
    DestroyMenu(menu);
    // Documented for TrackPopupMenu from a notification icon: without a message to the
    // owner the menu may not close properly the next time.
    PostMessageW(owner, WM_NULL, 0, 0);
    Dispatch(id);
}

} // namespace Core
