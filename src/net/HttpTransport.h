#pragma once
// The platform's half of HttpClient::Request (HttpClientWin32.cpp over WinHTTP,
// HttpClientPosix.cpp over plain sockets): one request and its answer, under the shared
// deadline and body limit, with no redirect followed. HttpClient.cpp follows redirects
// itself, by the same rules on every platform.
#include "net/HttpClient.h"

#include <chrono>
#include <string>

namespace Core::HttpTransport {

// The one point in time by which the whole request must be over.
class Deadline {
public:
    explicit Deadline(int32_t ms) : end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    // Milliseconds left, 0 once passed.
    int32_t RemainingMs() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int32_t>(left.count()) : 0;
    }
    bool Passed() const { return std::chrono::steady_clock::now() >= end; }
    std::chrono::steady_clock::time_point End() const { return end; }

private:
    std::chrono::steady_clock::time_point end;
};

struct Answer {
    HttpResponse response;
    std::wstring location; // the Location header of a redirect, as sent; empty when none
};

// The answer to one request. A deadline that passes gives kHttpTimedOut, a body beyond
// maxBodyBytes kHttpTooLarge (both as failures: status 0, empty body).
Answer Exchange(std::wstring_view method, const std::wstring& url, HttpHeaderLines headers, const void* body,
                uint32_t bodyLength, const Deadline& deadline, size_t maxBodyBytes);

// A failure: ok false, status 0, empty body, the given text.
inline HttpResponse Failure(const char* error) {
    HttpResponse response;
    response.error = error;
    return response;
}

} // namespace Core::HttpTransport
