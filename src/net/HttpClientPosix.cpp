#include "net/HttpClient.h"

#include "core/text/TextConvert.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Native transport, for development and tests only: plain HTTP/1.1 over a socket, one
// connection per call ("Connection: close"). There is no TLS here, so an https URL fails
// the way an unreachable host does. The error texts and status rules are the product's.
namespace Core {

namespace {

struct UrlParts {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target; // path and query, as written
};

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::optional<UrlParts> SplitUrl(const std::string& url) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return std::nullopt;
    UrlParts parts;
    const std::string scheme = Lower(url.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    parts.secure = scheme == "https";

    const size_t authorityStart = schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);

    size_t hostEnd = authority.size();
    if (!authority.empty() && authority.front() == '[') {
        hostEnd = authority.find(']');
        if (hostEnd == std::string::npos) return std::nullopt;
        parts.host = authority.substr(1, hostEnd - 1);
        ++hostEnd;
    } else {
        hostEnd = std::min(authority.find(':'), authority.size());
        parts.host = authority.substr(0, hostEnd);
    }
    if (parts.host.empty()) return std::nullopt;

    parts.port = parts.secure ? "443" : "80";
    if (hostEnd < authority.size()) {
        if (authority[hostEnd] != ':') return std::nullopt;
        const std::string port = authority.substr(hostEnd + 1);
        if (!port.empty()) {
            if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
            const long value = std::strtol(port.c_str(), nullptr, 10);
            if (value < 1 || value > 65535) return std::nullopt;
            parts.port = std::to_string(value);
        }
    }
    parts.target = url.substr(authorityEnd);
    if (parts.target.empty() || parts.target.front() != '/') parts.target.insert(0, 1, '/');
    return parts;
}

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

std::optional<size_t> HeaderValueNumber(const std::string& head, const char* name) {
    const std::string lowered = Lower(head);
    const std::string key = std::string("\r\n") + name + ":";
    const size_t at = lowered.find(key);
    if (at == std::string::npos) return std::nullopt;
    return static_cast<size_t>(std::strtoull(head.c_str() + at + key.size(), nullptr, 10));
}

// Decodes as much of a chunked body as is complete.
std::string Dechunk(const std::string& raw) {
    std::string body;
    size_t pos = 0;
    for (;;) {
        const size_t lineEnd = raw.find("\r\n", pos);
        if (lineEnd == std::string::npos) break;
        const size_t size = std::strtoul(raw.c_str() + pos, nullptr, 16);
        pos = lineEnd + 2;
        if (size == 0) break;
        body.append(raw, pos, std::min(size, raw.size() - std::min(pos, raw.size())));
        pos += size + 2;
        if (pos > raw.size()) break;
    }
    return body;
}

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
    const std::string head = received.substr(0, headEnd);
    std::string content = received.substr(headEnd + 4);
    if (head.compare(0, 5, "HTTP/") != 0) return response;
    const size_t space = head.find(' ');
    if (space == std::string::npos || space + 4 > head.size()) return response;
    const std::string code = head.substr(space + 1, 3);
    if (code.find_first_not_of("0123456789") != std::string::npos) return response;
    response.error.clear();
    response.statusCode = static_cast<uint32_t>(std::strtoul(code.c_str(), nullptr, 10));

    const bool noBody = response.statusCode < 200 || response.statusCode == 204 || response.statusCode == 304;
    const std::optional<size_t> length = HeaderValueNumber(head, "content-length");
    const bool chunked = Lower(head).find("\r\ntransfer-encoding: chunked") != std::string::npos;
    if (noBody) {
        content.clear();
    } else if (chunked || !length) {
        // Read to the end of the stream; bytes received before a failure are kept.
        while (connection.ReceiveSome(content)) {
        }
        if (chunked) content = Dechunk(content);
    } else {
        while (content.size() < *length && connection.ReceiveSome(content)) {
        }
        if (content.size() > *length) content.resize(*length);
    }
    response.body = std::move(content);
    response.ok = IsSuccessStatus(response.statusCode);
    return response;
}

} // namespace Core
