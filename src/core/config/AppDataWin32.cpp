/*
 * Finds the roaming settings folder through the shell, creates its last level with
 * CreateDirectoryW, joins names with a backslash, and makes client ids from COM GUIDs. Each
 * function stands alone and none keeps state.
 */
#include "core/config/AppData.h"
#include "core/text/TextConvert.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

namespace Core {
namespace {

constexpr char kFallbackClientId[] = "quorvane-client";

} // namespace

std::wstring GetAppDataDirectory() {
    wchar_t path[MAX_PATH] = {};
    // Flag 0 = SHGFP_TYPE_CURRENT: the folder as it is now, redirections included.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path))) return L".";
    return std::wstring(path) + L"\\Quorvane";
}

bool CreateAppDataDirectory(const std::wstring& folder) {
    // A folder that already exists counts as success; any other failure, such as a missing parent,
    // gives false.
    return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& fileName) {
    return folder + L"\\" + fileName;
}

std::string GenerateClientId() {
    GUID guid{};
    // Any failure here, and an empty conversion below, returns the fixed fallback. IsClientIdText
    // rejects it (15 characters, not 36), so a later load replaces it with a new id.
    if (FAILED(CoCreateGuid(&guid))) return kFallbackClientId;
    wchar_t buffer[64] = {};
    if (StringFromGUID2(guid, buffer, 64) <= 0) return kFallbackClientId;
    // Registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": keep what is between the braces.
    std::wstring text(buffer);
    if (!text.empty() && text.front() == L'{') text.erase(0, 1);
    if (!text.empty() && text.back() == L'}') text.pop_back();
    std::string id = WideToUtf8(text);
    return id.empty() ? kFallbackClientId : id;
}

} // namespace Core
