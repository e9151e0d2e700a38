#pragma once
// The pure parts of the native transport's HTTP/1.1 exchange (HttpClientPosix.cpp): the
// address split into host, port and target, the response head, and a chunked body. They
// read bytes from the network or from a caller, so they accept any input: nothing here
// throws, reads past its input or grows without bound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Core {

struct UrlParts {
    bool secure = false;
    std::string host;   // without brackets for an IPv6 literal; never empty
    std::string port;   // decimal, 1 to 65535; the scheme's default when the address has none
    std::string target; // path and query as written, always starting with '/'
};

// "http://" or "https://" (scheme in any case), an optional user-info part (dropped), a host
// or "[v6]", an optional ":port", then the target. Nothing for any other shape.
std::optional<UrlParts> SplitUrl(std::string_view url);

struct ResponseHead {
    std::uint32_t statusCode = 0;
    bool noBody = false;                      // 1xx, 204 and 304 carry no body whatever the headers say
    bool chunked = false;                     // "Transfer-Encoding: chunked"
    std::optional<std::size_t> contentLength; // saturates at SIZE_MAX
    std::string location;                     // the first Location header's value, trimmed; empty when none
};

// The head as received, up to (not including) the blank line: a status line
// "HTTP/x <3 digits> ..." and header lines separated by CR LF. Nothing when the status line
// is not of that shape.
std::optional<ResponseHead> ParseResponseHead(std::string_view head);

// A chunked body decoded: what arrived of it, and whether it ended as a chunked body ends,
// with its last chunk (a size line of 0). A chunk cut short, data without the CR LF after
// it, or a size line without hexadecimal digits ends the decoding with `complete` false:
// the connection closed early, or the framing is broken, and the body is no answer.
struct DechunkedBody {
    std::string body;
    bool complete = false;
};
DechunkedBody Dechunk(std::string_view raw);

} // namespace Core
