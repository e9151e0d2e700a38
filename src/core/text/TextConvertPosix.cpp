/*
 * Converts between UTF-32 wide strings and UTF-8 one code point at a time, putting U+FFFD in place
 * of surrogates, out-of-range values and malformed sequences.
 */
#include "core/text/TextConvert.h"

#include <cstring>
#include <cwchar>

// Native build: wchar_t is a UTF-32 code unit. Invalid input is replaced by U+FFFD,
// as the Windows converter does with flags 0.
namespace Core {

std::string WideToUtf8(const std::wstring& wide) {
    std::string out;
    // wcslen rather than size(), so any text after an embedded NUL is dropped.
    const size_t len = std::wcslen(wide.c_str());
    out.reserve(len);
    for (size_t i = 0; i < len; ++i) {
        auto cp = static_cast<char32_t>(wide[i]);
        // For example, 0xD800 or 0x110000 becomes U+FFFD, written as the bytes EF BF BD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // For example, U+1F600 gives the bytes F0 9F 98 80.
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& utf8) {
    std::wstring out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.c_str());
    const size_t len = std::strlen(utf8.c_str());
    size_t i = 0;
    while (i < len) {
        const unsigned char c = s[i];
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // The lead byte sets the count of continuation bytes and the smallest code point that
        // length may encode; a stray continuation byte or a byte of F8 or above becomes one
        // U+FFFD.
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; min = 0x10000; }
        else { out += L'\uFFFD'; ++i; continue; }
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= len || (s[i + j] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        // An overlong form such as C0 80 decodes to 0, which is below min 0x80, so it is replaced.
        if (j <= static_cast<size_t>(extra) || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += L'\uFFFD';
            // Skips the lead and the continuation bytes already read, so E2 82 followed by A gives
            // U+FFFD and then A.
            i += j;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += j;
    }
    return out;
}

} // namespace Core
