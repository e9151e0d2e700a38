#include "net/HttpClient.h"

#include "core/text/TextConvert.h"
#include "net/HttpMessage.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Native transport, for development and tests only: plain HTTP/1.1 over a socket, one
// connection per call ("Connection: close"). There is no TLS here, so an https URL fails
// the way an unreachable host does. The error texts and status rules are the product's.
// What is parsed (address, response head, chunked body) lives in HttpMessage.cpp, apart
// from the sockets, so that it is fuzzed on its own.
namespace Core {

namespace {

class Connection {
public:
    Connection(const UrlParts& parts, int timeoutMs) : timeoutMs_(timeoutMs) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(parts.host.c_str(), parts.port.c_str(), &hints, &found) != 0) return;
        for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
            const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            if (connect(fd, a->ai_addr, a->ai_addrlen) == 0 || (errno == EINPROGRESS && Wait(fd, POLLOUT))) {
                int error = 0;
                socklen_t size = sizeof(error);
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
                    fd_ = fd;
                    continue;
                }
            }
            close(fd);
        }
        freeaddrinfo(found);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (fd_ >= 0) close(fd_);
    }

    bool IsOpen() const { return fd_ >= 0; }

    bool SendAll(const std::string& data) const {
        size_t sent = 0;
        while (sent < data.size()) {
            if (!Wait(fd_, POLLOUT)) return false;
            const ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Appends what arrives; false on end of stream, error or time-out.
    bool ReceiveSome(std::string& into) const {
        for (;;) {
            if (!Wait(fd_, POLLIN)) return false;
            char buffer[16384];
            const ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            into.append(buffer, static_cast<size_t>(n));
            return true;
        }
    }

private:
    // Each step (connect, every send and every receive) gets the whole time-out, as the
    // WinHTTP transport does.
    bool Wait(int fd, short events) const {
        pollfd p{fd, events, 0};
        int r = 0;
        do {
            r = poll(&p, 1, timeoutMs_);
        } while (r < 0 && errno == EINTR);
        return r > 0;
    }

    int fd_ = -1;
    int timeoutMs_;
};

} // namespace

HttpResponse HttpClient::Request(std::wstring_view method, const std::wstring& url, HttpHeaderLines headers,
                                 const void* body, uint32_t bodyLength, int32_t timeoutMs) {
    HttpResponse response;
    const std::optional<UrlParts> parts = SplitUrl(WideToUtf8(url));
    if (!parts) {
        response.error = "Invalid URL";
        return response;
    }
    response.error = "HTTP request failed";
    if (parts->secure) return response;

    const Connection connection(*parts, EffectiveTimeoutMs(timeoutMs));
    if (!connection.IsOpen()) return response;

    const std::string verb = WideToUtf8(std::wstring(method));
    std::string request = verb + " " + parts->target + " HTTP/1.1\r\nHost: " + parts->host;
    if (parts->port != (parts->secure ? "443" : "80")) request += ":" + parts->port;
    request += "\r\nUser-Agent: Quorvane/1.0\r\n";
    if (bodyLength > 0 || verb == "POST") request += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    request += "Connection: close\r\n" + WideToUtf8(JoinHeaderLines(headers)) + "\r\n";
    if (bodyLength > 0) request.append(static_cast<const char*>(body), bodyLength);
    if (!connection.SendAll(request)) return response;

    std::string received;
    size_t headEnd = std::string::npos;
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
        if (!connection.ReceiveSome(received)) return response;
    }
    const std::optional<ResponseHead> head = ParseResponseHead(std::string_view(received).substr(0, headEnd));
    if (!head) return response;
    std::string content = received.substr(headEnd + 4);
    response.error.clear();
    response.statusCode = head->statusCode;

    if (head->noBody) {
        content.clear();
    } else if (head->chunked || !head->contentLength) {
        // Read to the end of the stream; bytes received before a failure are kept.
        while (connection.ReceiveSome(content)) {
        }
        if (head->chunked) content = Dechunk(content);
    } else {
        const size_t length = *head->contentLength;
        while (content.size() < length && connection.ReceiveSome(content)) {
        }
        if (content.size() > length) content.resize(length);
    }
    response.body = std::move(content);
    response.ok = IsSuccessStatus(response.statusCode);
    return response;
}

} // namespace Core
