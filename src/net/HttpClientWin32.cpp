#include "net/HttpClient.h"

#include <windows.h>
#include <winhttp.h>

#include <vector>

// WinHTTP transport: synchronous session, one set of handles per call (no connection
// reuse), WinHTTP's own redirect handling, no cookies or credentials.
namespace Core {

namespace {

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

HttpResponse Failure(const char* error) {
    HttpResponse response;
    response.error = error;
    return response;
}

} // namespace

HttpResponse HttpClient::Request(std::wstring_view method, const std::wstring& url, HttpHeaderLines headers,
                                 const void* body, uint32_t bodyLength, int32_t timeoutMs) {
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
        return Failure("Invalid URL");
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
    if (parts.dwExtraInfoLength > 0) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty() || path.front() != L'/') path.insert(0, 1, L'/');
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    InternetHandle session(WinHttpOpen(L"Quorvane/1.0", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session.handle) return Failure("WinHttpOpen failed");

    const int timeout = EffectiveTimeoutMs(timeoutMs);
    WinHttpSetTimeouts(session.handle, timeout, timeout, timeout, timeout);

    InternetHandle connection(WinHttpConnect(session.handle, host.c_str(), parts.nPort, 0));
    if (!connection.handle) return Failure("WinHttpConnect failed");

    const std::wstring verb(method);
    InternetHandle request(WinHttpOpenRequest(connection.handle, verb.c_str(), path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request.handle) return Failure("WinHttpOpenRequest failed");
    // Wine waits for the response headers (and a TLS handshake) under a separate limit
    // rather than the receive time-out, so a silent server would hold the call far longer
    // than t. Giving that limit the same value keeps the receive bound at t everywhere.
    DWORD responseTimeout = static_cast<DWORD>(timeout);
    WinHttpSetOption(request.handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                     sizeof(responseTimeout));

    const std::wstring headerBlock = JoinHeaderLines(headers);
    // Length all ones: WinHTTP reads the block up to its terminating NUL.
    const BOOL sent = WinHttpSendRequest(
        request.handle, headerBlock.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headerBlock.c_str(),
        headerBlock.empty() ? 0 : static_cast<DWORD>(-1),
        bodyLength > 0 ? const_cast<void*>(body) : WINHTTP_NO_REQUEST_DATA, bodyLength, bodyLength, 0);
    if (!sent || !WinHttpReceiveResponse(request.handle, nullptr)) return Failure("HTTP request failed");

    HttpResponse response;
    DWORD status = 0;
    DWORD statusSize = sizeof(status);
    WinHttpQueryHeaders(request.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX);
    response.statusCode = status;

    // Bytes read before a failure stay in the body.
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.handle, &available) || available == 0) break;
        std::vector<char> chunk(static_cast<size_t>(available) + 1, 0);
        DWORD read = 0;
        if (!WinHttpReadData(request.handle, chunk.data(), available, &read) || read == 0) break;
        response.body.append(chunk.data(), read);
    }
    response.ok = IsSuccessStatus(response.statusCode);
    return response;
}

} // namespace Core
