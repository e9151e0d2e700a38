#include "net/WebAddress.h"

namespace Core {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z'); }
bool IsHex(char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); }

// "host" or "host:port"; host a DNS name or dotted address, or "[v6]".
bool IsAuthority(std::string_view authority) {
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close < 3) return false;
        for (char c : authority.substr(1, close - 1))
            if (!IsHex(c) && c != ':' && c != '.') return false;
        host = {};
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return false;
        }
        bool hasAlnum = false;
        for (char c : host) {
            if (IsAlnum(c)) hasAlnum = true;
            else if (c != '-' && c != '.') return false;
        }
        if (!hasAlnum) return false;
    }
    if (port.size() > 5) return false;
    for (char c : port)
        if (!IsDigit(c)) return false;
    return true;
}

// Letters, digits and the few marks an address's path, query and fragment need; '%' only
// as an escape of two hex digits.
bool IsStrictUrlText(std::string_view text) {
    constexpr std::string_view kMarks = "-._~:/?#[]@&=+,;";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsAlnum(c) || kMarks.find(c) != std::string_view::npos) continue;
        if (c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

bool IsWebAddress(std::string_view address) {
    if (address.empty() || address.size() > kMaxWebAddressLength) return false;
    if (!StartsWithNoCase(address, "https://")) return false;
    const std::string_view rest = address.substr(8);
    // Only the strict set of characters, in the host and after it: no spaces, controls,
    // quotes or bytes the shell might fold into something else; no backslash, which
    // Windows treats as a path separator.
    if (!IsStrictUrlText(rest)) return false;
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    // A user-info part ("trusted.example@other.host") only serves to disguise the host.
    if (authority.find('@') != std::string_view::npos) return false;
    return IsAuthority(authority);
}

} // namespace Core
