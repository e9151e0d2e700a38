#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: an ephemeral port, one serving thread,
// one request per connection. It records every request exactly as it arrived.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSocket.h"

namespace TestNet {

struct RecordedRequest {
    std::string raw;                      // every byte received
    std::string requestLine;              // e.g. "POST /feedback HTTP/1.1"
    std::vector<std::string> headerLines; // without CR LF, in order
    std::string body;

    std::string Method() const;
    std::string Target() const; // path and query as they stand in the request line
    // Header lines whose name matches (case-insensitively).
    std::vector<std::string> HeaderLinesNamed(const std::string& name) const;
};

struct CannedReply {
    int status = 200;
    std::string reason = "OK";
    std::string body;
    std::vector<std::string> headers = {}; // extra header lines without CR LF (e.g. a Location)
    bool sendLength = true; // false: no Content-Length, the body ends with the connection
};

class TestHttpServer {
public:
    using Responder = std::function<CannedReply(const RecordedRequest&)>;
    struct NeverAnswer {};
    // Answers 200 one byte per interval, the head too unless headAtOnce: a server that
    // holds a client with a trickle. The body announces a megabyte and never ends before
    // giveUpAfter has passed (then the connection closes).
    struct Trickle {
        std::chrono::milliseconds interval{200};
        bool headAtOnce = false;
        std::chrono::milliseconds giveUpAfter{std::chrono::seconds(20)};
    };
    // Answers 200 with a body sent as fast as the client takes it, until it hangs up or
    // `cap` bytes have gone: without a length (the body ends with the connection), with a
    // length far beyond anything a client keeps, or chunked.
    struct EndlessBody {
        enum class Framing { UntilClose, HugeLength, Chunked } framing = Framing::UntilClose;
        size_t cap = size_t{64} << 20;
    };

    // Answers each request with what responder returns (called on the serving thread).
    explicit TestHttpServer(Responder responder);
    // Accepts and reads each request but never answers; the connections stay open until
    // the server is destroyed.
    explicit TestHttpServer(NeverAnswer);
    explicit TestHttpServer(Trickle trickle);
    explicit TestHttpServer(EndlessBody endless);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t Port() const { return port; }
    // "http://127.0.0.1:<port>" followed by pathAndQuery.
    std::wstring Url(const std::string& pathAndQuery) const;

    std::vector<RecordedRequest> Requests() const;
    // Waits until at least count requests have been recorded; false when the time is up.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

    // A loopback port that nothing listens on (bound, then released).
    static uint16_t ClosedPort();

private:
    enum class Mode { Respond, Silent, Trickle, Endless };
    TestHttpServer(Mode mode, Responder responder, Trickle trickle, EndlessBody endless);
    void Serve();
    bool ReadRequest(Socket connection, RecordedRequest& request) const;
    void SendTrickle(Socket connection) const;
    void SendEndless(Socket connection) const;
    bool Stopping() const;

    Mode mode;
    Responder responder;
    Trickle trickle;
    EndlessBody endless;
    uint16_t port = 0;
    Socket listener = kNoSocket;
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<RecordedRequest> requests; // guarded by mutex
    bool stopping = false;                 // guarded by mutex
    std::thread thread;
};

} // namespace TestNet
