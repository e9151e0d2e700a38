#pragma once
// One blocking HTTP request per call. Every outcome is a value in HttpResponse: nothing is
// thrown for network trouble and nothing is logged. A call can block its thread for about
// four times the time-out (resolve, connect, send, receive), so it only ever runs on a
// worker thread.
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
    std::string error;       // empty, or why the request failed before a response
};

// Extra request header lines, each without its CR LF. Views, so that callers can hand over
// constants with static storage and no destructor: detached senders may still be inside a
// request while the process runs its exit-time destructors.
using HttpHeaderLines = std::span<const std::wstring_view>;

// The request function as a seam: the senders take one at construction (default
// HttpClient::Request) so that their bodies and outcomes can be checked without a network.
using HttpRequestFn =
    std::function<HttpResponse(std::wstring_view method, const std::wstring& url, HttpHeaderLines headers,
                               const void* body, uint32_t bodyLength, int32_t timeoutMs)>;

class HttpClient {
public:
    // method "GET" or "POST"; body may be null when bodyLength is 0. Secure exactly for
    // https URLs; the port is the URL's, or the scheme's default.
    static HttpResponse Request(std::wstring_view method, const std::wstring& url, HttpHeaderLines headers,
                                const void* body, uint32_t bodyLength, int32_t timeoutMs);

    // POST with the single extra header line "Content-Type: application/json".
    static HttpResponse PostJson(const std::wstring& url, const std::string& body, int32_t timeoutMs);
    static HttpResponse PostJson(const HttpRequestFn& request, const std::wstring& url, const std::string& body,
                                 int32_t timeoutMs);

    // The time-out used for each of resolve, connect, send and receive: never below 1000 ms.
    static int32_t EffectiveTimeoutMs(int32_t timeoutMs);
    static bool IsSuccessStatus(uint32_t statusCode);
    // The header lines as one block, each line followed by CR LF.
    static std::wstring JoinHeaderLines(HttpHeaderLines headers);
};

} // namespace Core
