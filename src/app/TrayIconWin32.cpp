#include "app/TrayIcon.h"

#include "app/AppMessages.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace Core {

struct TrayIcon::Record {
    NOTIFYICONDATAW data{};
};

TrayIcon::TrayIcon() : nid(std::make_unique<Record>()) {}

TrayIcon::~TrayIcon() {
    Remove();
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
    d.hIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (d.hIcon == nullptr) d.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wcsncpy(d.szTip, tooltip.c_str(), 127);
    d.uVersion = NOTIFYICON_VERSION_4;
    return Readd();
}

bool TrayIcon::Readd() {
    NOTIFYICONDATAW& d = nid->data;
    if (d.hWnd == nullptr) return false;
    // After an earlier tooltip update the flags hold NIF_TIP only; an add needs them all.
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    if (added) Shell_NotifyIconW(NIM_DELETE, &d);
    added = Shell_NotifyIconW(NIM_ADD, &d) != FALSE;
    if (added) Shell_NotifyIconW(NIM_SETVERSION, &d);
    return added;
}

void TrayIcon::SetTooltip(const std::wstring& text) {
    tooltip = text.substr(0, 127);
    NOTIFYICONDATAW& d = nid->data;
    wcsncpy(d.szTip, tooltip.c_str(), 127);
    d.szTip[127] = L'\0';
    d.uFlags = NIF_TIP;
    Shell_NotifyIconW(NIM_MODIFY, &d);
}

void TrayIcon::Remove() {
    if (!added) return;
    Shell_NotifyIconW(NIM_DELETE, &nid->data);
    added = false;
}

void TrayIcon::ShowMenu(HWND__* owner, bool windowVisible) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    if (windowVisible) AppendMenuW(menu, MF_STRING, ID_TRAY_HIDE, L"Hide Window");
    else AppendMenuW(menu, MF_STRING, ID_TRAY_SHOW, L"Show Window");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, ID_TRAY_SET_05, L"Set 0.5ms");
    AppendMenuW(menu, MF_STRING, ID_TRAY_SET_10, L"Set 1.0ms");
    AppendMenuW(menu, MF_STRING, ID_TRAY_RESTORE, L"Restore Default");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, ID_TRAY_EXIT, L"Exit Quorvane");
    // Foreground first, or the menu stays open when the user clicks elsewhere.
    SetForegroundWindow(owner);
    POINT pt{};
    GetCursorPos(&pt);
    const UINT id = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, owner, nullptr));
    DestroyMenu(menu);
    Dispatch(id);
}

} // namespace Core
