#pragma once
// The program's version: the one number the status line, the usage events, the update
// check and the About block show.
inline constexpr const char* kAppVersion = "1.1.0";
