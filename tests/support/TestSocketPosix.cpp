/*
 * Implements the socket calls declared in TestSocket.h with POSIX sockets and poll. Each waiting
 * call first polls for at most the given milliseconds, so Accept and ReceiveSome return kNoSocket
 * or false instead of blocking the serving thread forever. A wait or send interrupted by a signal
 * (EINTR) is retried rather than reported as a failure. Descriptors are made close-on-exec and
 * carried in the integer Socket type, and Close ignores kNoSocket.
 */
#include "support/TestSocket.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace TestNet {

namespace {

// True only when poll reports the descriptor ready within timeoutMs; a time-out (0) or any error
// other than EINTR gives false. On EINTR the wait restarts with the full timeout, so the total
// wait can exceed timeoutMs.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r = 0;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace

// Port 0 in the zero-initialised address lets the kernel choose an ephemeral port, and getsockname
// reads it back, which is why size is passed both in and out. Any failing step closes the
// descriptor so none is left open.
Socket ListenLoopback(uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 256) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return fd;
}

Socket Accept(Socket listener, int timeoutMs) {
    if (!WaitFor(static_cast<int>(listener), POLLIN, timeoutMs)) return kNoSocket;
    const int fd = accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? kNoSocket : fd;
}

bool ReceiveSome(Socket socket, std::string& into, int timeoutMs) {
    if (!WaitFor(static_cast<int>(socket), POLLIN, timeoutMs)) return false;
    char buffer[16384];
    // One recv takes at most 16 KiB; a return of 0 is the peer's orderly close and is reported as
    // false, the same as an error.
    const ssize_t n = recv(static_cast<int>(socket), buffer, sizeof(buffer), 0);
    if (n <= 0) return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
}

bool SendAll(Socket socket, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a send to a peer that has closed fail with EPIPE instead of raising
        // SIGPIPE, which would end the whole test process.
        const ssize_t n = send(static_cast<int>(socket), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void SetSendTimeout(Socket socket, int timeoutMs) {
    // Splits milliseconds into seconds and microseconds for the timeval, e.g. 2500 ms gives {2,
    // 500000}.
    const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

void Close(Socket socket) {
    if (socket != kNoSocket) close(static_cast<int>(socket));
}

} // namespace TestNet
