#pragma once
// One blocking HTTP request per call. Every outcome is a value in HttpResponse: nothing is
// thrown for network trouble and nothing is logged. Whatever the server does, a call ends
// within its time-out (never below 1000 ms): resolving, connecting, sending, every
// redirect and every byte of the answer share that one deadline. It keeps at most
// maxBodyBytes of body; a longer answer is a failure, not a truncated success. The call
// blocks its thread for up to the time-out, so it only ever runs on a worker thread.
//
// Redirects (301, 302, 303, 307, 308 with a Location) are followed by this code, not by
// the platform, so that the rules are the same everywhere: at most kMaxRedirects of them,
// only to the scheme of the request (an https request never continues over http, nor an
// http one over another scheme), 303 and a redirected POST after 301 or 302 continue as
// a GET without body.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace Core {

struct HttpResponse {
    bool ok = false;         // statusCode lies in 200..299
    uint32_t statusCode = 0; // 0 when no response arrived or its status was unreadable
    std::string body;        // raw bytes as received, no charset conversion
    std::string error;       // empty, or why the request failed before a usable response
};

// Extra request header lines, each without its CR LF. Views, so that callers can hand over
// constants with static storage and no destructor: detached senders may still be inside a
// request while the process runs its exit-time destructors.
using HttpHeaderLines = std::span<const std::wstring_view>;

// The request function as a seam: the senders take one at construction (default
// HttpClient::Request) so that their bodies and outcomes can be checked without a network.
using HttpRequestFn = std::function<HttpResponse(std::wstring_view method, const std::wstring& url,
                                                 HttpHeaderLines headers, const void* body, uint32_t bodyLength,
                                                 int32_t timeoutMs, size_t maxBodyBytes)>;

// The failures beyond the transport's own ("Invalid URL", "WinHttpOpen failed",
// "WinHttpConnect failed", "WinHttpOpenRequest failed", "HTTP request failed"). Each comes
// with statusCode 0 and an empty body.
inline constexpr char kHttpTimedOut[] = "HTTP request timed out";
inline constexpr char kHttpTooLarge[] = "Response too large";
// The connection ended (or a read failed) before the whole body had come.
inline constexpr char kHttpClosedEarly[] = "Connection closed early";
inline constexpr char kHttpSchemeChanged[] = "Redirect to another scheme refused";
inline constexpr char kHttpTooManyRedirects[] = "Too many redirects";

class HttpClient {
public:
    // method "GET" or "POST"; body may be null when bodyLength is 0. Secure exactly for
    // https URLs; the port is the URL's, or the scheme's default.
    static HttpResponse Request(std::wstring_view method, const std::wstring& url, HttpHeaderLines headers,
                                const void* body, uint32_t bodyLength, int32_t timeoutMs, size_t maxBodyBytes);

    // POST with the single extra header line "Content-Type: application/json".
    static HttpResponse PostJson(const std::wstring& url, const std::string& body, int32_t timeoutMs,
                                 size_t maxBodyBytes);
    static HttpResponse PostJson(const HttpRequestFn& request, const std::wstring& url, const std::string& body,
                                 int32_t timeoutMs, size_t maxBodyBytes);

    // The time the whole request may take: never below 1000 ms.
    static int32_t EffectiveTimeoutMs(int32_t timeoutMs);
    static bool IsSuccessStatus(uint32_t statusCode);
    // The header lines as one block, each line followed by CR LF.
    static std::wstring JoinHeaderLines(HttpHeaderLines headers);

    static constexpr int kMaxRedirects = 5;
};

} // namespace Core
