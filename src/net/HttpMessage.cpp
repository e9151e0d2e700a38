/*
 * Splits an http or https address into host, port and target, reads the status code and the few
 * headers the transport needs from a response head, and decodes a chunked body. Header lookups
 * search a lower-cased copy of the head for CR LF, the name and a colon, then read the value from
 * the original at the same offset, which works because lowering ASCII keeps every length. Every
 * number goes through LeadingNumber, which saturates at SIZE_MAX, so no input can make a later sum
 * or comparison wrap.
 */
#include "net/HttpMessage.h"

#include <algorithm>

namespace Core {
namespace {

// Bytes outside A to Z pass unchanged, so a lowered copy keeps every offset of its input.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii);
    return lowered;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    const char l = LowerAscii(c);
    // Any other character gives -1, which ends a number in LeadingNumber.
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// The leading digits of `text` in base 10 or 16, saturating at SIZE_MAX; nothing when
// there are none.
std::optional<std::size_t> LeadingNumber(std::string_view text, unsigned base) {
    std::size_t value = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        const int digit = base == 16 ? HexValue(c) : (IsDigit(c) ? c - '0' : -1);
        if (digit < 0)
            break;
        ++digits;
        const auto d = static_cast<std::size_t>(digit);
        // Comparing with (SIZE_MAX - d) / base before multiplying keeps the product from wrapping,
        // and once saturated the value stays SIZE_MAX. In base 16, "1f" gives 1, then 1 * 16 + 15
        // = 31.
        value = value > (SIZE_MAX - d) / base ? SIZE_MAX : value * base + d;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

// The number after "name:" (spaces and tabs skipped) in the first header line of that name.
std::optional<std::size_t> HeaderNumber(std::string_view head, std::string_view name) {
    // The leading CR LF keeps the status line from being taken for a header, and a name with a
    // space before its colon is not found.
    const std::string key = "\r\n" + std::string(name) + ":";
    const std::size_t at = Lower(head).find(key);
    if (at == std::string::npos)
        return std::nullopt;
    std::string_view value = head.substr(at + key.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    return LeadingNumber(value, 10);
}

// The text after "name:" in the first header line of that name, without the spaces and
// tabs around it; empty when there is none.
std::string HeaderText(std::string_view head, std::string_view name) {
    const std::string key = "\r\n" + std::string(name) + ":";
    const std::size_t at = Lower(head).find(key);
    if (at == std::string::npos)
        return {};
    std::string_view value = head.substr(at + key.size());
    // The value ends at the next CR LF, or at the end of the head for the last header line.
    value = value.substr(0, value.find("\r\n"));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return std::string(value);
}

} // namespace

std::optional<UrlParts> SplitUrl(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    UrlParts parts;
    const std::string scheme = Lower(url.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    parts.secure = scheme == "https";

    const std::size_t authorityStart = schemeEnd + 3;
    // The authority ends at the first '/', '?' or '#', or at the end of the address; a user-info
    // part is cut at its last '@'.
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::size_t hostEnd = 0;
    // A bracketed IPv6 literal keeps its colons inside the brackets; a port must follow the
    // closing ']' directly.
    if (!authority.empty() && authority.front() == '[') {
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos)
            return std::nullopt;
        parts.host = authority.substr(1, hostEnd - 1);
        ++hostEnd;
    } else {
        hostEnd = std::min(authority.find(':'), authority.size());
        parts.host = authority.substr(0, hostEnd);
    }
    if (parts.host.empty())
        return std::nullopt;

    parts.port = parts.secure ? "443" : "80";
    if (hostEnd < authority.size()) {
        if (authority[hostEnd] != ':')
            return std::nullopt;
        const std::string_view port = authority.substr(hostEnd + 1);
        if (!port.empty()) {
            // At most five digits keep the value far from saturation; leading zeros are dropped,
            // so "0080" becomes "80", and an empty port after ':' keeps the default.
            if (port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit))
                return std::nullopt;
            const std::size_t value = LeadingNumber(port, 10).value_or(0);
            if (value < 1 || value > 65535)
                return std::nullopt;
            parts.port = std::to_string(value);
        }
    }
    parts.target = url.substr(authorityEnd);
    if (parts.target.empty() || parts.target.front() != '/')
        parts.target.insert(0, 1, '/');
    return parts;
}

std::optional<ResponseHead> ParseResponseHead(std::string_view head) {
    if (head.substr(0, 5) != "HTTP/")
        return std::nullopt;
    const std::string_view statusLine = head.substr(0, head.find("\r\n"));
    const std::size_t space = statusLine.find(' ');
    // The three characters after the first space must exist: "HTTP/1.1 200" is twelve long with
    // its space at eight, just enough.
    if (space == std::string_view::npos || space + 4 > statusLine.size())
        return std::nullopt;
    const std::string_view code = statusLine.substr(space + 1, 3);
    if (!std::all_of(code.begin(), code.end(), IsDigit))
        return std::nullopt;

    ResponseHead parsed;
    parsed.statusCode = static_cast<std::uint32_t>(LeadingNumber(code, 10).value_or(0));
    parsed.noBody = parsed.statusCode < 200 || parsed.statusCode == 204 || parsed.statusCode == 304;
    parsed.contentLength = HeaderNumber(head, "content-length");
    // Only this exact spelling, with one space after the colon, sets chunked.
    parsed.chunked = Lower(head).find("\r\ntransfer-encoding: chunked") != std::string::npos;
    parsed.location = HeaderText(head, "location");
    return parsed;
}

DechunkedBody Dechunk(std::string_view raw) {
    DechunkedBody decoded;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t lineEnd = raw.find("\r\n", pos);
        if (lineEnd == std::string_view::npos)
            break; // the size line was cut short
        // Sizes no body could reach saturate; compared with what arrived they end the loop,
        // where adding them to a position would wrap around.
        const std::optional<std::size_t> size = LeadingNumber(raw.substr(pos, lineEnd - pos), 16);
        // A size line such as "1a;name=value" reads as 26: the digits end at the first non-hex
        // character and the rest of the line is skipped.
        if (!size)
            break; // not a size line
        pos = lineEnd + 2;
        if (*size == 0) {
            decoded.complete = true; // the last chunk; trailers, if any, are not read
            break;
        }
        const std::size_t available = raw.size() - pos;
        decoded.body.append(raw.substr(pos, std::min(*size, available)));
        // Checking available - *size first keeps the two-byte substr within the input. For
        // "3\r\nabc\r\n0\r\n", "abc" is appended, this check passes, and the zero size line ends
        // the loop complete.
        if (*size > available || available - *size < 2 || raw.substr(pos + *size, 2) != "\r\n")
            break; // cut short, or no CR LF after it
        pos += *size + 2;
    }
    return decoded;
}

} // namespace Core
