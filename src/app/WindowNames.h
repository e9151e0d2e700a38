#pragma once
// The names by which another copy finds this one: the main window's class (hand-over,
// commands) and the single-instance mutex (is a copy running or starting?). Both are
// per session: FindWindowW sees only the windows of its own session, and the mutex lives
// in the session's namespace ("Local"), so that a second user signed in (fast user
// switching, Remote Desktop) runs a copy of their own. Timer requests are per process
// since Windows 10 2004, so a copy in each session does no harm.
inline constexpr wchar_t kMainWindowClass[] = L"QuorvaneWnd";
inline constexpr wchar_t kSingleInstanceMutex[] = L"Local\\Quorvane_SingleInstance_v1";
