#include "net/HttpClient.h"

namespace Core {

namespace {

// Shared by every JSON post of the process, including detached senders that are still
// inside a request while the process exits. A constant array of views onto a string
// literal: static storage without a destructor, so exit-time teardown cannot free it
// under a running thread (a function-local static std::vector<std::wstring> would be).
constexpr std::wstring_view kJsonHeaders[] = {L"Content-Type: application/json"};

} // namespace

HttpResponse HttpClient::PostJson(const std::wstring& url, const std::string& body, int32_t timeoutMs) {
    return Request(L"POST", url, kJsonHeaders, body.data(), static_cast<uint32_t>(body.size()), timeoutMs);
}

HttpResponse HttpClient::PostJson(const HttpRequestFn& request, const std::wstring& url, const std::string& body,
                                  int32_t timeoutMs) {
    return request(L"POST", url, kJsonHeaders, body.data(), static_cast<uint32_t>(body.size()), timeoutMs);
}

int32_t HttpClient::EffectiveTimeoutMs(int32_t timeoutMs) {
    return timeoutMs < 1000 ? 1000 : timeoutMs;
}

bool HttpClient::IsSuccessStatus(uint32_t statusCode) {
    // Unsigned wrap-around turns everything below 200 into a huge number.
    return statusCode - 200u <= 99u;
}

std::wstring HttpClient::JoinHeaderLines(HttpHeaderLines headers) {
    std::wstring joined;
    for (const std::wstring_view line : headers) {
        joined.append(line);
        joined.append(L"\r\n");
    }
    return joined;
}

} // namespace Core
