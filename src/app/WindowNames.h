#pragma once
// The names by which another copy finds this one: the main window's class (hand-over,
// commands) and the single-instance mutex (is a copy running or starting?).
inline constexpr wchar_t kMainWindowClass[] = L"QuorvaneWnd";
inline constexpr wchar_t kSingleInstanceMutex[] = L"Global\\Quorvane_SingleInstance_v1";
