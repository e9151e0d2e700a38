#include "support/TestHttpServer.h"

#include <cstdlib>
#include <stdexcept>

namespace TestNet {

namespace {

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
    const size_t start = requestLine.find(' ') + 1;
    return requestLine.substr(start, requestLine.rfind(' ') - start);
}

std::vector<std::string> RecordedRequest::HeaderLinesNamed(const std::string& name) const {
    std::vector<std::string> found;
    for (const std::string& line : headerLines) {
        if (Lower(line.substr(0, line.find(':'))) == Lower(name)) found.push_back(line);
    }
    return found;
}

TestHttpServer::TestHttpServer(Responder responder_) : responder(std::move(responder_)) {
    listener = ListenLoopback(port);
    if (listener == kNoSocket) throw std::runtime_error("test server cannot listen on 127.0.0.1");
    thread = std::thread([this] { Serve(); });
}

TestHttpServer::TestHttpServer(NeverAnswer) : TestHttpServer(Responder{}) {}

TestHttpServer::~TestHttpServer() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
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
    uint16_t port = 0;
    const Socket s = ListenLoopback(port);
    Close(s);
    return port;
}

bool TestHttpServer::ReadRequest(Socket connection, RecordedRequest& request) const {
    std::string& raw = request.raw;
    size_t headEnd = std::string::npos;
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
        length = std::strtoul(line.c_str() + line.find(':') + 1, nullptr, 10);
    }
    while (raw.size() < headEnd + 4 + length) {
        if (!ReceiveSome(connection, raw, kReceiveTimeoutMs)) return false;
    }
    request.body = raw.substr(headEnd + 4);
    return true;
}

void TestHttpServer::Serve() {
    std::vector<Socket> held; // connections left unanswered
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (stopping) break;
        }
        const Socket connection = Accept(listener, kAcceptSliceMs);
        if (connection == kNoSocket) continue;
        RecordedRequest request;
        const bool complete = ReadRequest(connection, request);
        if (complete) {
            const std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(request);
            arrived.notify_all();
        }
        if (!responder) {
            held.push_back(connection);
            continue;
        }
        if (complete) {
            const CannedReply reply = responder(request);
            std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
            if (reply.status != 204 && reply.status != 304) {
                text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            }
            text += "Connection: close\r\n\r\n" + reply.body;
            SendAll(connection, text);
        }
        Close(connection);
    }
    for (const Socket s : held) Close(s);
}

} // namespace TestNet
