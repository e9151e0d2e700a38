/*
 * Converts text between UTF-16 wide strings and UTF-8 through the Windows code-page functions,
 * each direction in two calls: one measures the output, one fills a buffer of that size. Empty
 * input or a failed measurement gives an empty string.
 */
#include "core/text/TextConvert.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

namespace Core {

std::string WideToUtf8(const std::wstring& wide) {
    // Measured with wcslen, so conversion stops at the first embedded null rather than at
    // wide.size().
    const size_t len = std::wcslen(wide.c_str());
    if (len == 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(len), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(len), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring Utf8ToWide(const std::string& utf8) {
    // As above, bytes after an embedded null are dropped.
    const size_t len = std::strlen(utf8.c_str());
    if (len == 0) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(len), nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(len), out.data(), size);
    return out;
}

} // namespace Core
