/*
 * Resolves a redirect's Location against the answering address by text alone, with no
 * percent-decoding or dot-segment handling, and gives the lower-cased scheme the client compares
 * before following.
 */
#include "net/HttpRedirect.h"

#include <algorithm>

namespace Core {
namespace {

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// The length of a leading "scheme:" without its colon (RFC 3986: a letter, then letters,
// digits, '+', '-', '.'); 0 when the text does not start with one.
size_t SchemeLength(const std::wstring& text) {
    if (text.empty() || !IsAsciiLetter(text[0])) return 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L':') return i;
        if (!IsAsciiLetter(c) && !(c >= L'0' && c <= L'9') && c != L'+' && c != L'-' && c != L'.') return 0;
    }
    return 0;
}

std::wstring WithoutFragment(std::wstring text) {
    if (const size_t hash = text.find(L'#'); hash != std::wstring::npos) text.resize(hash);
    return text;
}

} // namespace

bool IsRedirectStatus(uint32_t statusCode) {
    return statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 || statusCode == 308;
}

std::wstring SchemeOf(const std::wstring& address) {
    std::wstring scheme = address.substr(0, SchemeLength(address));
    for (wchar_t& c : scheme) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return scheme;
}

std::optional<std::wstring> ResolveRedirect(const std::wstring& base, const std::wstring& location) {
    if (location.empty() || location.size() > 8192) return std::nullopt;
    for (const wchar_t c : location) {
        // Refusing every code up to space, and DEL, keeps CR, LF and spaces out of the address
        // requested next.
        if (c <= L' ' || c == 0x7F) return std::nullopt;
    }
    const size_t schemeLength = SchemeLength(base);
    if (schemeLength == 0 || base.compare(schemeLength, 3, L"://") != 0) return std::nullopt;
    const size_t authorityStart = schemeLength + 3;
    const size_t pathStart = std::min(base.find_first_of(L"/?#", authorityStart), base.size());
    if (pathStart == authorityStart) return std::nullopt; // no host
    const std::wstring origin = base.substr(0, pathStart);
    const std::wstring rest = WithoutFragment(base.substr(pathStart));
    const std::wstring path = rest.substr(0, rest.find(L'?'));

    if (SchemeLength(location) != 0) return WithoutFragment(location);
    if (location.compare(0, 2, L"//") == 0) return WithoutFragment(base.substr(0, schemeLength + 1) + location);
    if (location[0] == L'/') return WithoutFragment(origin + location);
    if (location[0] == L'?') return WithoutFragment(origin + (path.empty() ? L"/" : path) + location);
    // A bare fragment leaves the base as it was, minus its own fragment, since the location's
    // fragment is dropped too.
    if (location[0] == L'#') return origin + rest;
    const size_t lastSlash = path.rfind(L'/');
    const std::wstring directory = lastSlash == std::wstring::npos ? L"/" : path.substr(0, lastSlash + 1);
    return WithoutFragment(origin + directory + location);
}

} // namespace Core
