/*
 * Passes every argument but the URL through unchanged to HttpClient::Request.
 */
#include "support/LocalTransport.h"

namespace TestNet {

std::wstring RebaseUrl(const std::wstring& url, uint16_t port) {
    const size_t scheme = url.find(L"://");
    const size_t pathStart = scheme == std::wstring::npos ? 0 : url.find_first_of(L"/?", scheme + 3);
    const std::wstring rest = pathStart == std::wstring::npos ? L"" : url.substr(pathStart);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    return std::wstring(base.begin(), base.end()) + rest;
}

Core::HttpRequestFn LocalTransport(uint16_t port) {
    return [port](std::wstring_view method, const std::wstring& url, Core::HttpHeaderLines headers,
                  const void* body, uint32_t bodyLength, int32_t timeoutMs, size_t maxBodyBytes) {
        return Core::HttpClient::Request(method, RebaseUrl(url, port), headers, body, bodyLength, timeoutMs,
                                         maxBodyBytes);
    };
}

} // namespace TestNet
