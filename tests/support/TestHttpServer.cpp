/*
 * A loopback HTTP server serves one connection at a time on its own thread. It reads a whole
 * request (the head, then a body of Content-Length bytes), records it under the mutex and wakes
 * waiters. It then answers according to its mode: a canned reply, a byte-by-byte trickle, an
 * endless body, or nothing at all while holding the socket open. The destructor raises the stop
 * flag, which the serving loop and the slow senders poll, and then joins the thread.
 */
#include "support/TestHttpServer.h"

#include <cstdlib>
#include <stdexcept>

namespace TestNet {

namespace {

// Case folding covers ASCII only, which is enough for header names.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A client that stalls mid-request must not hold the server (or its destructor) forever.
constexpr int kReceiveTimeoutMs = 10000;
// How often the serving thread looks at the stop flag while nobody connects.
constexpr int kAcceptSliceMs = 50;

} // namespace

std::string RecordedRequest::Method() const {
    return requestLine.substr(0, requestLine.find(' '));
}

std::string RecordedRequest::Target() const {
    // The target is what lies between the first and the last space: "GET /a?b HTTP/1.1" gives
    // "/a?b".
    const size_t start = requestLine.find(' ') + 1;
    return requestLine.substr(start, requestLine.rfind(' ') - start);
}

std::vector<std::string> RecordedRequest::HeaderLinesNamed(const std::string& name) const {
    std::vector<std::string> found;
    for (const std::string& line : headerLines) {
        // The name before the colon must match exactly except for case; no spaces are trimmed.
        if (Lower(line.substr(0, line.find(':'))) == Lower(name)) found.push_back(line);
    }
    return found;
}

TestHttpServer::TestHttpServer(Mode mode_, Responder responder_, Trickle trickle_, EndlessBody endless_)
    : mode(mode_), responder(std::move(responder_)), trickle(trickle_), endless(endless_) {
    // ListenLoopback fills in port, and the thread starts only after the listener exists, since
    // Serve accepts on it.
    listener = ListenLoopback(port);
    if (listener == kNoSocket) throw std::runtime_error("test server cannot listen on 127.0.0.1");
    thread = std::thread([this] { Serve(); });
}

TestHttpServer::TestHttpServer(Responder responder_) : TestHttpServer(Mode::Respond, std::move(responder_), {}, {}) {}
TestHttpServer::TestHttpServer(NeverAnswer) : TestHttpServer(Mode::Silent, {}, {}, {}) {}
TestHttpServer::TestHttpServer(Trickle trickle_) : TestHttpServer(Mode::Trickle, {}, trickle_, {}) {}
TestHttpServer::TestHttpServer(EndlessBody endless_) : TestHttpServer(Mode::Endless, {}, {}, endless_) {}

TestHttpServer::~TestHttpServer() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    // The listener is closed only after the thread has ended, because Serve keeps accepting on it
    // until then.
    thread.join();
    Close(listener);
}

std::wstring TestHttpServer::Url(const std::string& pathAndQuery) const {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + pathAndQuery;
    return std::wstring(url.begin(), url.end());
}

std::vector<RecordedRequest> TestHttpServer::Requests() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

bool TestHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, timeout, [&] { return requests.size() >= count; });
}

uint16_t TestHttpServer::ClosedPort() {
    // Gives a port that was free a moment ago and now has no listener, so connecting to it is
    // refused unless something else has taken it since.
    uint16_t port = 0;
    const Socket s = ListenLoopback(port);
    Close(s);
    return port;
}

bool TestHttpServer::ReadRequest(Socket connection, RecordedRequest& request) const {
    std::string& raw = request.raw;
    size_t headEnd = std::string::npos;
    // Any false from ReceiveSome makes the request count as incomplete.
    while ((headEnd = raw.find("\r\n\r\n")) == std::string::npos) {
        if (!ReceiveSome(connection, raw, kReceiveTimeoutMs)) return false;
    }
    const std::string head = raw.substr(0, headEnd);
    size_t lineStart = 0;
    while (lineStart <= head.size()) {
        size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) lineEnd = head.size();
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        if (lineStart == 0) {
            request.requestLine = line;
        } else {
            request.headerLines.push_back(line);
        }
        lineStart = lineEnd + 2;
    }
    size_t length = 0;
    for (const std::string& line : request.HeaderLinesNamed("Content-Length")) {
        // The last Content-Length header wins; with none, the body length stays 0.
        length = std::strtoul(line.c_str() + line.find(':') + 1, nullptr, 10);
    }
    // A head ending at offset 100 with Content-Length 5 needs 109 bytes in raw; anything received
    // past that also lands in body.
    while (raw.size() < headEnd + 4 + length) {
        if (!ReceiveSome(connection, raw, kReceiveTimeoutMs)) return false;
    }
    request.body = raw.substr(headEnd + 4);
    return true;
}

bool TestHttpServer::Stopping() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return stopping;
}

// One byte per interval until the client hangs up, the server stops or the time is up.
// The sleep is cut in slices, so that the destructor never waits for a whole interval.
void TestHttpServer::SendTrickle(Socket connection) const {
    // The head declares a 1048576-byte body, so a client keeps waiting for more.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\nConnection: close\r\n\r\n";
    if (trickle.headAtOnce && !SendAll(connection, head)) return;
    // With headAtOnce the head goes out whole and only body bytes trickle; otherwise the head
    // itself is sent byte by byte, followed by 'x' bytes.
    const std::string text = trickle.headAtOnce ? std::string(1, 'x') : head;
    const auto end = std::chrono::steady_clock::now() + trickle.giveUpAfter;
    for (size_t sent = 0; std::chrono::steady_clock::now() < end && !Stopping(); ++sent) {
        if (!SendAll(connection, std::string(1, sent < text.size() ? text[sent] : 'x'))) return;
        const auto next = std::chrono::steady_clock::now() + trickle.interval;
        while (std::chrono::steady_clock::now() < next && !Stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TestHttpServer::SendEndless(Socket connection) const {
    using Framing = EndlessBody::Framing;
    std::string head = "HTTP/1.1 200 OK\r\n";
    // 1099511627776 is 2^40 bytes. With neither framing, the body ends only when the connection
    // closes.
    if (endless.framing == Framing::HugeLength) head += "Content-Length: 1099511627776\r\n";
    if (endless.framing == Framing::Chunked) head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n\r\n";
    // A client that stops reading without hanging up must not hold the server forever.
    SetSendTimeout(connection, kReceiveTimeoutMs);
    if (!SendAll(connection, head)) return;
    const std::string block(16384, 'e');
    // The chunk size 4000 is hexadecimal for 16384, the block's length.
    const std::string piece = endless.framing == Framing::Chunked ? "4000\r\n" + block + "\r\n" : block;
    // cap counts body bytes in whole blocks: a cap of 40000 sends three blocks, 49152 bytes.
    for (size_t sent = 0; sent < endless.cap && !Stopping(); sent += block.size()) {
        if (!SendAll(connection, piece)) return;
    }
}

void TestHttpServer::Serve() {
    std::vector<Socket> held; // connections left unanswered
    while (!Stopping()) {
        // Accept gives up after one slice, so the stop flag is seen within a slice while nobody
        // connects.
        const Socket connection = Accept(listener, kAcceptSliceMs);
        if (connection == kNoSocket) continue;
        RecordedRequest request;
        // The request is recorded before any answer, so WaitForRequests returns in silent mode too
        // and while a trickle or an endless body is still being sent.
        const bool complete = ReadRequest(connection, request);
        if (complete) {
            const std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(request);
            arrived.notify_all();
        }
        if (mode == Mode::Silent) {
            // Held connections get neither an answer nor a close until the server stops.
            held.push_back(connection);
            continue;
        }
        if (complete && mode == Mode::Trickle) SendTrickle(connection);
        if (complete && mode == Mode::Endless) SendEndless(connection);
        if (complete && mode == Mode::Respond) {
            const CannedReply reply = responder(request);
            std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
            // Content-Length is left out for 204 and 304 and whenever sendLength is false.
            if (reply.sendLength && reply.status != 204 && reply.status != 304) {
                text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            }
            for (const std::string& line : reply.headers) text += line + "\r\n";
            text += "Connection: close\r\n\r\n" + reply.body;
            SendAll(connection, text);
        }
        // Outside silent mode each connection carries one exchange, and an incomplete request is
        // closed without an answer.
        Close(connection);
    }
    for (const Socket s : held) Close(s);
}

} // namespace TestNet
