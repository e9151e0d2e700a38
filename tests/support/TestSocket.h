#pragma once
// The few socket calls the test server needs: Winsock under Wine, POSIX natively.
#include <cstdint>
#include <string>

namespace TestNet {

using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// Listens on 127.0.0.1 on an ephemeral port, which is stored in port.
Socket ListenLoopback(uint16_t& port);
// A connection accepted within timeoutMs, or kNoSocket.
Socket Accept(Socket listener, int timeoutMs);
// Appends what arrives within timeoutMs; false on end of stream, error or time-out.
bool ReceiveSome(Socket socket, std::string& into, int timeoutMs);
bool SendAll(Socket socket, const std::string& data);
// Makes a send that cannot go on for timeoutMs fail (a client that stopped reading).
void SetSendTimeout(Socket socket, int timeoutMs);
void Close(Socket socket);

} // namespace TestNet
