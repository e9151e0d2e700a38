#pragma once
// The program's own folder for config.json and profiles.json, and the anonymous client id.
//
// Windows: the user's roaming application-data folder (CSIDL_APPDATA) + "\Quorvane", or
// "." when the shell cannot name it. Native builds: $XDG_CONFIG_HOME, else
// $HOME/.config, followed by "/Quorvane" (again "." when neither is set), so that the
// same stores run and are tested on Linux.
#include <string>

namespace Core {

// Does not create the folder.
std::wstring GetAppDataDirectory();

// Creates the last level of `folder` only. True when it was created or already exists.
bool CreateAppDataDirectory(const std::wstring& folder);

// `folder` + the platform's separator ("\" on Windows, "/" natively) + `fileName`.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& fileName);

// A new id: 36 upper-case characters in the 8-4-4-4-12 GUID form, no braces (UTF-8).
// Never fails: "quorvane-client" when no GUID can be made.
std::string GenerateClientId();

} // namespace Core
