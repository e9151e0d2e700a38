/*
 * Implements the same socket calls with Winsock. Winsock is started once, lazily, by the first
 * ListenLoopback, and the other calls work on sockets that come from that listener, so it has
 * already run for them. Waits use WSAPoll with POLLRDNORM, and SOCKET handles are stored in the
 * signed Socket type, with INVALID_SOCKET mapped to kNoSocket.
 */
#include "support/TestSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace TestNet {

namespace {

// WSAStartup is reference counted; the test process never needs to undo it.
void EnsureWinsock() {
    // The function-local static runs WSAStartup once, even when several threads get here, and asks
    // for Winsock 2.2; the stored result only serves to force that one initialisation.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

bool WaitFor(SOCKET s, short events, int timeoutMs) {
    WSAPOLLFD p{s, events, 0};
    // Unlike the POSIX version there is no retry loop: a time-out or any error gives false.
    return WSAPoll(&p, 1, timeoutMs) > 0;
}

} // namespace

Socket ListenLoopback(uint16_t& port) {
    EnsureWinsock();
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Winsock's getsockname takes an int length rather than a socklen_t, so size is an int here.
    int size = sizeof(address);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(s, SOMAXCONN) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        closesocket(s);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return static_cast<Socket>(s);
}

Socket Accept(Socket listener, int timeoutMs) {
    if (!WaitFor(static_cast<SOCKET>(listener), POLLRDNORM, timeoutMs)) return kNoSocket;
    const SOCKET s = accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(s);
}

bool ReceiveSome(Socket socket, std::string& into, int timeoutMs) {
    if (!WaitFor(static_cast<SOCKET>(socket), POLLRDNORM, timeoutMs)) return false;
    char buffer[16384];
    const int n = recv(static_cast<SOCKET>(socket), buffer, sizeof(buffer), 0);
    if (n <= 0) return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
}

bool SendAll(Socket socket, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send takes an int length, so the remaining size is cast; a result of 0 or SOCKET_ERROR
        // ends the loop with false, and no MSG_NOSIGNAL flag is passed on this platform.
        const int n = send(static_cast<SOCKET>(socket), data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void SetSendTimeout(Socket socket, int timeoutMs) {
    // Winsock's SO_SNDTIMEO takes a DWORD of milliseconds, not a timeval as on POSIX.
    const DWORD limit = static_cast<DWORD>(timeoutMs);
    setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit),
               sizeof(limit));
}

void Close(Socket socket) {
    if (socket != kNoSocket) closesocket(static_cast<SOCKET>(socket));
}

} // namespace TestNet
