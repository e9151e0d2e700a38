#pragma once
// Private window messages of the main window (WM_APP = 0x8000).
inline constexpr unsigned int WM_TRAYICON = 0x8000 + 0x64;     // the tray icon's notifications
inline constexpr unsigned int WM_SHOWEXISTING = 0x8000 + 0x65; // a second copy asks to be shown
// WM_SHOWEXISTING's wParam: 0 shows the window; kAskOnly only asks whether the copy
// stays (a start with --minimized that found one running must not bring its window out).
inline constexpr unsigned long long kAskOnly = 1;
// WM_SHOWEXISTING's answer when the copy stays (its window shown unless asked only);
// 0 means the copy is leaving.
inline constexpr long long kShownAnswer = 1;
inline constexpr unsigned int WM_GAMEEVENT = 0x8000 + 0x66;    // game events wait in the queue

// The main window's timers (SetTimer ids); their ticks change nothing shown by themselves.
inline constexpr unsigned int kSizeMoveTimer = 1;  // frames while Windows' move and size loop runs
inline constexpr unsigned int kTrayRetryTimer = 2; // the next try of a refused tray icon
