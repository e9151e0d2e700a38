#pragma once
// Private window messages of the main window (WM_APP = 0x8000).
inline constexpr unsigned int WM_TRAYICON = 0x8000 + 0x64;     // the tray icon's notifications
inline constexpr unsigned int WM_SHOWEXISTING = 0x8000 + 0x65; // a second copy asks to be shown
// WM_SHOWEXISTING's answer when the window was shown; 0 means the copy is leaving.
inline constexpr long long kShownAnswer = 1;
inline constexpr unsigned int WM_GAMEEVENT = 0x8000 + 0x66;    // game events wait in the queue
