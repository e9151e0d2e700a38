#include "net/HttpClient.h"

#include "net/HttpRedirect.h"
#include "net/HttpTransport.h"

#include <utility>

namespace Core {

namespace {

// Shared by every JSON post of the process, including detached senders that are still
// inside a request while the process exits. A constant array of views onto a string
// literal: static storage without a destructor, so exit-time teardown cannot free it
// under a running thread (a function-local static std::vector<std::wstring> would be).
constexpr std::wstring_view kJsonHeaders[] = {L"Content-Type: application/json"};

} // namespace

HttpResponse HttpClient::Request(std::wstring_view method, const std::wstring& url, HttpHeaderLines headers,
                                 const void* body, uint32_t bodyLength, int32_t timeoutMs, size_t maxBodyBytes) {
    const HttpTransport::Deadline deadline(EffectiveTimeoutMs(timeoutMs));
    std::wstring verb(method);
    std::wstring target = url;
    for (int redirects = 0;; ++redirects) {
        HttpTransport::Answer answer =
            HttpTransport::Exchange(verb, target, headers, body, bodyLength, deadline, maxBodyBytes);
        const uint32_t status = answer.response.statusCode;
        if (!IsRedirectStatus(status) || answer.location.empty()) return std::move(answer.response);
        const std::optional<std::wstring> next = ResolveRedirect(target, answer.location);
        if (!next) return std::move(answer.response); // a Location nobody can follow: the answer stands
        // Checked before anything is sent there: an https request never goes on in plain
        // text, nor any request over a scheme the caller did not choose.
        if (SchemeOf(*next) != SchemeOf(target)) return HttpTransport::Failure(kHttpSchemeChanged);
        if (redirects == kMaxRedirects) return HttpTransport::Failure(kHttpTooManyRedirects);
        if (status == 303 || ((status == 301 || status == 302) && verb == L"POST")) {
            verb = L"GET";
            body = nullptr;
            bodyLength = 0;
        }
        target = *next;
    }
}

HttpResponse HttpClient::PostJson(const std::wstring& url, const std::string& body, int32_t timeoutMs,
                                  size_t maxBodyBytes) {
    return Request(L"POST", url, kJsonHeaders, body.data(), static_cast<uint32_t>(body.size()), timeoutMs,
                   maxBodyBytes);
}

HttpResponse HttpClient::PostJson(const HttpRequestFn& request, const std::wstring& url, const std::string& body,
                                  int32_t timeoutMs, size_t maxBodyBytes) {
    return request(L"POST", url, kJsonHeaders, body.data(), static_cast<uint32_t>(body.size()), timeoutMs,
                   maxBodyBytes);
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
