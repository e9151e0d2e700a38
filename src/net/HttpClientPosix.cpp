#include "net/HttpTransport.h"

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
// the way an unreachable host does. The error texts, the status rules, the deadline and
// the body limit are the product's.
// What is parsed (address, response head, chunked body) lives in HttpMessage.cpp, apart
// from the sockets, so that it is fuzzed on its own.
namespace Core::HttpTransport {

namespace {

// A head longer than this is not a head but an attack on the client's memory.
constexpr size_t kMaxHeadBytes = 64 * 1024;

enum class Received { Data, End, Failed, TimedOut };

class Connection {
public:
    // Name resolution (getaddrinfo) cannot be bounded here; the loopback tests never wait
    // on it. Everything after it keeps to the deadline.
    Connection(const UrlParts& parts, const Deadline& deadline_) : deadline(deadline_) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(parts.host.c_str(), parts.port.c_str(), &hints, &found) != 0) return;
        for (addrinfo* a = found; a && fd < 0 && !timedOut; a = a->ai_next) {
            const int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (s < 0) continue;
            if (connect(s, a->ai_addr, a->ai_addrlen) == 0 || (errno == EINPROGRESS && Wait(s, POLLOUT))) {
                int error = 0;
                socklen_t size = sizeof(error);
                if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
                    fd = s;
                    continue;
                }
            }
            close(s);
        }
        freeaddrinfo(found);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (fd >= 0) close(fd);
    }

    bool IsOpen() const { return fd >= 0; }
    // The deadline passed while waiting on the network.
    bool TimedOut() const { return timedOut; }

    bool SendAll(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            if (!Wait(fd, POLLOUT)) return false;
            const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    Received ReceiveSome(std::string& into) {
        for (;;) {
            if (!Wait(fd, POLLIN)) return timedOut ? Received::TimedOut : Received::Failed;
            char buffer[16384];
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n < 0) return Received::Failed;
            if (n == 0) return Received::End;
            into.append(buffer, static_cast<size_t>(n));
            return Received::Data;
        }
    }

private:
    // Every wait ends at the deadline, so a server that sends a byte now and then cannot
    // stretch the request: the time-out is the whole request's, not each step's.
    bool Wait(int s, short events) {
        pollfd p{s, events, 0};
        int r = 0;
        do {
            r = poll(&p, 1, deadline.RemainingMs());
        } while (r < 0 && errno == EINTR);
        if (r == 0) timedOut = true;
        return r > 0;
    }

    const Deadline& deadline;
    int fd = -1;
    bool timedOut = false;
};

std::string RequestText(std::wstring_view method, const UrlParts& parts, HttpHeaderLines headers, const void* body,
                        uint32_t bodyLength) {
    const std::string verb = WideToUtf8(std::wstring(method));
    std::string request = verb + " " + parts.target + " HTTP/1.1\r\nHost: " + parts.host;
    if (parts.port != (parts.secure ? "443" : "80")) request += ":" + parts.port;
    request += "\r\nUser-Agent: Quorvane/1.0\r\n";
    if (bodyLength > 0 || verb == "POST") request += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    request += "Connection: close\r\n" + WideToUtf8(HttpClient::JoinHeaderLines(headers)) + "\r\n";
    if (bodyLength > 0) request.append(static_cast<const char*>(body), bodyLength);
    return request;
}

// Reads the body after the head into content. nullptr when it is complete; otherwise the
// failure (a connection that ends before the announced length has come is one).
const char* ReadBody(Connection& connection, const ResponseHead& head, std::string& content, size_t maxBodyBytes) {
    if (head.noBody) {
        content.clear();
        return nullptr;
    }
    if (!head.chunked && head.contentLength) {
        // Announced beyond the limit: refused before a byte of it is read.
        if (*head.contentLength > maxBodyBytes) return kHttpTooLarge;
        while (content.size() < *head.contentLength) {
            const Received r = connection.ReceiveSome(content);
            if (r == Received::TimedOut) return kHttpTimedOut;
            if (r != Received::Data) return kHttpClosedEarly;
        }
        content.resize(*head.contentLength);
        return nullptr;
    }
    // To the end of the stream. Chunked framing adds a few bytes per chunk: the raw bytes
    // may run somewhat past the limit before the decoded body is measured against it.
    const size_t rawLimit = head.chunked ? maxBodyBytes + maxBodyBytes / 2 + 4096 : maxBodyBytes;
    for (;;) {
        if (content.size() > rawLimit && (!head.chunked || Dechunk(content).body.size() > maxBodyBytes))
            return kHttpTooLarge;
        if (content.size() > rawLimit * 2) return kHttpTooLarge; // framing only, no body
        const Received r = connection.ReceiveSome(content);
        if (r == Received::TimedOut) return kHttpTimedOut;
        if (r == Received::Failed) return kHttpClosedEarly; // reset, not ended
        if (r != Received::Data) break;
    }
    if (head.chunked) {
        DechunkedBody decoded = Dechunk(content);
        if (!decoded.complete) return decoded.body.size() > maxBodyBytes ? kHttpTooLarge : kHttpClosedEarly;
        content = std::move(decoded.body);
    }
    return content.size() > maxBodyBytes ? kHttpTooLarge : nullptr;
}

} // namespace

Answer Exchange(std::wstring_view method, const std::wstring& url, HttpHeaderLines headers, const void* body,
                uint32_t bodyLength, const Deadline& deadline, size_t maxBodyBytes) {
    Answer answer;
    const std::optional<UrlParts> parts = SplitUrl(WideToUtf8(url));
    if (!parts) return {Failure("Invalid URL"), {}};
    if (parts->secure) return {Failure("HTTP request failed"), {}};

    Connection connection(*parts, deadline);
    const auto failed = [&connection]() -> Answer {
        return {Failure(connection.TimedOut() ? kHttpTimedOut : "HTTP request failed"), {}};
    };
    if (!connection.IsOpen() || !connection.SendAll(RequestText(method, *parts, headers, body, bodyLength)))
        return failed();

    std::string received;
    size_t headEnd = std::string::npos;
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
        if (received.size() > kMaxHeadBytes) return {Failure(kHttpTooLarge), {}};
        if (connection.ReceiveSome(received) != Received::Data) return failed();
    }
    const std::optional<ResponseHead> head = ParseResponseHead(std::string_view(received).substr(0, headEnd));
    if (!head) return failed();
    std::string content = received.substr(headEnd + 4);
    if (const char* failure = ReadBody(connection, *head, content, maxBodyBytes)) return {Failure(failure), {}};

    answer.response.statusCode = head->statusCode;
    answer.response.body = std::move(content);
    answer.response.ok = HttpClient::IsSuccessStatus(head->statusCode);
    answer.location = Utf8ToWide(head->location);
    return answer;
}

} // namespace Core::HttpTransport
