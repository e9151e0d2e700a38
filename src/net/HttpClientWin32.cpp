#include "net/HttpTransport.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// WinHTTP transport: one set of handles per call (no connection reuse), no cookies or
// credentials. Redirects are not WinHTTP's to follow: it hands every 3xx back, and
// HttpClient.cpp decides.
//
// The session is asynchronous so that the deadline holds. WinHTTP's own time-outs bound
// each operation, not the request: a server that sends a byte a second keeps every
// receive alive for ever. A synchronous call cannot be abandoned (closing its handle from
// another thread does not end it under Wine); an asynchronous one can: this thread waits
// for each completion no longer than the deadline allows, then closes the handles and
// returns, while WinHTTP winds the operation down on its own thread.
namespace Core::HttpTransport {

namespace {

// What the status callback reports, shared by this thread and WinHTTP's. Everything
// WinHTTP may still touch after this thread has given up lives here (the body being sent,
// the read buffer), so it stays valid until WinHTTP says the request handle is gone.
struct Pending {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;  // the awaited operation completed (or failed)
    DWORD status = 0;   // the completion's WINHTTP_CALLBACK_STATUS_* value
    DWORD bytes = 0;    // DATA_AVAILABLE and READ_COMPLETE: the count
    bool failed = false; // REQUEST_ERROR
    DWORD error = 0;     // its error code
    std::string body;    // what WinHttpSendRequest sends
    std::wstring headers;
    std::vector<char> buffer; // what WinHttpReadData fills
};

// The request handle's context: WinHTTP's own reference to the shared state, dropped when
// the handle is closed and WinHTTP will call no more.
using Context = std::shared_ptr<Pending>;

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength) {
    auto* held = reinterpret_cast<Context*>(context);
    if (held == nullptr) return;
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        delete held;
        return;
    }
    Pending& p = **held;
    std::lock_guard lock(p.mutex);
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        p.bytes = infoLength >= sizeof(DWORD) && info != nullptr ? *static_cast<DWORD*>(info) : 0;
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        p.bytes = infoLength;
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        p.failed = true;
        p.error = info != nullptr ? static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError : 0;
        break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        break;
    default:
        return; // not a completion
    }
    p.status = status;
    p.done = true;
    p.changed.notify_all();
}

// Closes a WinHTTP handle when the call ends, whatever path it leaves by. Declared in
// open, connect, request order, so they close in request, connect, open order.
struct InternetHandle {
    HINTERNET handle = nullptr;
    explicit InternetHandle(HINTERNET h) : handle(h) {}
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    ~InternetHandle() {
        if (handle) WinHttpCloseHandle(handle);
    }
};

// Each operation may wait what is left of the whole request, and not less than a moment
// (WinHTTP takes 0 as "no limit").
void LimitOperations(HINTERNET handle, const Deadline& deadline) {
    const int left = std::max<int32_t>(deadline.RemainingMs(), 1);
    WinHttpSetTimeouts(handle, left, left, left, left);
    // Wine waits for the response headers (and a TLS handshake) under a separate limit
    // rather than the receive time-out; giving it the same value keeps that wait bounded.
    DWORD responseTimeout = static_cast<DWORD>(left);
    WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof(responseTimeout));
}

// WinHTTP's own time-out for an operation is what was left of the deadline when it began,
// and it may fire a timer tick before this thread's clock says the deadline has passed
// (reported as a time-out or, by Wine, as another failure): a failure that close to the
// deadline is the deadline's.
bool AtDeadline(const Deadline& deadline) {
    constexpr int32_t kTimerSlackMs = 50;
    return deadline.RemainingMs() <= kTimerSlackMs;
}

// Why a body ended before it was whole.
const char* EndedEarly(const Deadline& deadline) { return AtDeadline(deadline) ? kHttpTimedOut : kHttpClosedEarly; }

// One asynchronous operation: start() arms it, then this waits for its completion until
// the deadline. nullptr when it completed as `expected`; otherwise the failure.
template <typename Start>
const char* Await(Pending& p, const Deadline& deadline, DWORD expected, Start start) {
    {
        std::lock_guard lock(p.mutex);
        p.done = p.failed = false;
        p.error = 0;
    }
    if (!start()) return "HTTP request failed";
    std::unique_lock lock(p.mutex);
    if (!p.changed.wait_until(lock, deadline.End(), [&p] { return p.done; })) return kHttpTimedOut;
    // WinHTTP's own time-out for the operation is what was left of the deadline: when it
    // fires, the deadline has passed, and the request is over, even in the middle of a body.
    if (p.failed && p.error == ERROR_WINHTTP_TIMEOUT) return kHttpTimedOut;
    if (p.failed || p.status != expected) return AtDeadline(deadline) ? kHttpTimedOut : "HTTP request failed";
    return nullptr;
}

std::wstring QueryLocation(HINTERNET request) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > 65536) return {};
    std::wstring location(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    location.resize(size / sizeof(wchar_t));
    return location;
}

// The body into `body`; nullptr when it is complete, otherwise the failure. A body is
// complete when WinHTTP reports its end without an error and, when a length was announced,
// that many bytes have come: a connection that ends sooner, or a read that fails, is not
// an answer (WinHTTP reports a chunked body cut short as a failed read).
const char* ReadBody(HINTERNET request, Pending& p, const Deadline& deadline, size_t maxBodyBytes,
                     std::string& body) {
    // A length announced beyond the limit is refused before a byte of it is read.
    DWORD announced = 0;
    DWORD announcedSize = sizeof(announced);
    const bool hasLength =
        WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &announced, &announcedSize, WINHTTP_NO_HEADER_INDEX) != FALSE;
    if (hasLength && announced > maxBodyBytes) return kHttpTooLarge;
    for (;;) {
        LimitOperations(request, deadline);
        const char* failure = Await(p, deadline, WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE,
                                    [&] { return WinHttpQueryDataAvailable(request, nullptr) != FALSE; });
        if (failure == kHttpTimedOut) return failure;
        if (failure != nullptr) return EndedEarly(deadline);
        if (p.bytes == 0) return hasLength && body.size() < announced ? EndedEarly(deadline) : nullptr;
        // Never more than one byte past the limit is read: that byte already decides.
        const size_t room = maxBodyBytes - std::min(body.size(), maxBodyBytes) + 1;
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(p.bytes, room));
        p.buffer.assign(wanted, 0);
        failure = Await(p, deadline, WINHTTP_CALLBACK_STATUS_READ_COMPLETE,
                        [&] { return WinHttpReadData(request, p.buffer.data(), wanted, nullptr) != FALSE; });
        if (failure == kHttpTimedOut) return failure;
        if (failure != nullptr) return EndedEarly(deadline);
        if (p.bytes == 0) return hasLength && body.size() < announced ? EndedEarly(deadline) : nullptr;
        body.append(p.buffer.data(), std::min<DWORD>(p.bytes, wanted));
        if (body.size() > maxBodyBytes) return kHttpTooLarge;
    }
}

} // namespace

Answer Exchange(std::wstring_view method, const std::wstring& url, HttpHeaderLines headers, const void* body,
                uint32_t bodyLength, const Deadline& deadline, size_t maxBodyBytes) {
    // The parts point into the URL text (length fields all ones): nothing is copied yet.
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    // A URL that splits but names no host ("http://") cannot be connected to: treat it as
    // unsplittable rather than letting WinHttpConnect fail on an empty name.
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts) || parts.dwHostNameLength == 0) {
        return {Failure("Invalid URL"), {}};
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
    if (parts.dwExtraInfoLength > 0) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty() || path.front() != L'/') path.insert(0, 1, L'/');
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    InternetHandle session(WinHttpOpen(L"Quorvane/1.0", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session.handle) return {Failure("WinHttpOpen failed"), {}};
    LimitOperations(session.handle, deadline);

    InternetHandle connection(WinHttpConnect(session.handle, host.c_str(), parts.nPort, 0));
    if (!connection.handle) return {Failure("WinHttpConnect failed"), {}};

    const std::wstring verb(method);
    InternetHandle request(WinHttpOpenRequest(connection.handle, verb.c_str(), path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request.handle) return {Failure("WinHttpOpenRequest failed"), {}};

    const auto pending = std::make_shared<Pending>();
    auto* context = new Context(pending);
    DWORD_PTR contextValue = reinterpret_cast<DWORD_PTR>(context);
    if (!WinHttpSetOption(request.handle, WINHTTP_OPTION_CONTEXT_VALUE, &contextValue, sizeof(contextValue)) ||
        WinHttpSetStatusCallback(request.handle, OnStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        delete context; // WinHTTP will never report this handle's closing
        return {Failure("WinHttpOpenRequest failed"), {}};
    }
    // Every 3xx comes back to HttpClient.cpp, which follows it only to the same scheme.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request.handle, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.handle, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof(noRedirects));
    LimitOperations(request.handle, deadline);

    // Copies that WinHTTP may read after this call has returned at the deadline.
    pending->headers = HttpClient::JoinHeaderLines(headers);
    if (bodyLength > 0) pending->body.assign(static_cast<const char*>(body), bodyLength);
    const char* failure = Await(*pending, deadline, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, [&] {
        // Length all ones: WinHTTP reads the block up to its terminating NUL.
        return WinHttpSendRequest(
                   request.handle, pending->headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : pending->headers.c_str(),
                   pending->headers.empty() ? 0 : static_cast<DWORD>(-1),
                   bodyLength > 0 ? pending->body.data() : WINHTTP_NO_REQUEST_DATA, bodyLength, bodyLength,
                   contextValue) != FALSE;
    });
    if (failure == nullptr) {
        failure = Await(*pending, deadline, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE,
                        [&] { return WinHttpReceiveResponse(request.handle, nullptr) != FALSE; });
    }
    Answer answer;
    if (failure == nullptr) {
        DWORD status = 0;
        DWORD statusSize = sizeof(status);
        WinHttpQueryHeaders(request.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX);
        answer.response.statusCode = status;
        answer.location = QueryLocation(request.handle);
        failure = ReadBody(request.handle, *pending, deadline, maxBodyBytes, answer.response.body);
    }
    if (failure != nullptr) return {Failure(failure), {}};
    answer.response.ok = HttpClient::IsSuccessStatus(answer.response.statusCode);
    return answer;
}

} // namespace Core::HttpTransport
