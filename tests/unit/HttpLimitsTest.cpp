#include "net/FeedbackClient.h"
#include "net/HttpClient.h"
#include "net/UpdateChecker.h"

#include "support/LocalTransport.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

// What a server cannot do to the request function: hold it past its time-out, fill memory
// with an answer that does not end, or move it to another scheme. Against real servers on
// 127.0.0.1: natively over the socket transport, under Wine over WinHTTP.
namespace {

using TestNet::CannedReply;
using TestNet::RecordedRequest;
using TestNet::TestHttpServer;
using Clock = std::chrono::steady_clock;

constexpr size_t kRoomy = size_t{1} << 20;

// Far beyond the 1 s deadline these requests get, far below the 20 s a trickle lasts (its
// head alone takes that long): only a request that ignores its deadline gets near it,
// whatever the machine's load.
constexpr auto kWellPastTheDeadline = std::chrono::seconds(5);

struct Timed {
    Core::HttpResponse response;
    Clock::duration took;
};

Timed Get(const std::wstring& url, size_t maxBodyBytes, int32_t timeoutMs = 1000) {
    const Clock::time_point start = Clock::now();
    Core::HttpResponse response = Core::HttpClient::Request(L"GET", url, {}, nullptr, 0, timeoutMs, maxBodyBytes);
    return {std::move(response), Clock::now() - start};
}

void ExpectFailure(const Core::HttpResponse& r, const std::string& error, const std::string& what) {
    EXPECT_FALSE(r.ok) << what;
    EXPECT_EQ(r.statusCode, 0u) << what;
    EXPECT_EQ(r.body, "") << what;
    EXPECT_EQ(r.error, error) << what;
}

TEST(HttpLimits, OneDeadlineCoversTheWholeRequest) {
    using Trickle = TestHttpServer::Trickle;
    const struct {
        const char* what;
        Trickle trickle;
    } cases[] = {
        // Every byte comes well within any per-operation time-out, so only a deadline for
        // the whole request ends these.
        {"status line and headers one byte at a time", Trickle{std::chrono::milliseconds(300), false}},
        {"the body one byte at a time", Trickle{std::chrono::milliseconds(300), true}},
    };
    for (const auto& c : cases) {
        TestHttpServer server(c.trickle);
        const Timed t = Get(server.Url("/quorvane/version.json"), kRoomy);
        ExpectFailure(t.response, Core::kHttpTimedOut, c.what);
        EXPECT_LT(t.took, kWellPastTheDeadline) << c.what;
    }
}

TEST(HttpLimits, EndlessBodiesStopAtTheLimit) {
    using Framing = TestHttpServer::EndlessBody::Framing;
    const struct {
        const char* what;
        Framing framing;
    } cases[] = {
        {"no length, the body ends with the connection", Framing::UntilClose},
        {"a length of a terabyte", Framing::HugeLength},
        {"chunks without end", Framing::Chunked},
    };
    for (const auto& c : cases) {
        TestHttpServer server(TestHttpServer::EndlessBody{c.framing});
        // The whole 64 MiB the server would send, were the client to take it, in 8 KiB.
        const Timed t = Get(server.Url("/quorvane/version.json"), 8192, 5000);
        ExpectFailure(t.response, Core::kHttpTooLarge, c.what);
    }
}

// The senders each ask for a limit that fits what they read: the manifest a few KiB, the
// answers to posts (only their status counts) less.
TEST(HttpLimits, SendersKeepTheirOwnLimits) {
    TestHttpServer endless(TestHttpServer::EndlessBody{});
    const Core::UpdateCheckResult check =
        Core::UpdateChecker(TestNet::LocalTransport(endless.Port())).CheckForUpdates("1.1.0", L"https://x/m.json");
    EXPECT_EQ(check.status, Core::UpdateStatus::NetworkError);
    EXPECT_EQ(check.error, Core::kHttpTooLarge);

    // A 2 KiB answer to a post is more than its status needs: the send counts as failed.
    TestHttpServer wordy([](const RecordedRequest&) { return CannedReply{201, "Created", std::string(2048, 'w')}; });
    const Core::FeedbackClient feedback("1.1.0", "Windows", "cid", TestNet::LocalTransport(wordy.Port()));
    auto delivered = std::make_shared<std::promise<bool>>();
    feedback.Send("message", 1, "", [delivered](bool ok) { delivered->set_value(ok); });
    std::future<bool> outcome = delivered->get_future();
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(outcome.get());
}

// "/size/N/F": a 200 with a body of N bytes framed as F ("length", "close" or "chunked").
CannedReply Sized(const RecordedRequest& request) {
    const std::string target = request.Target();
    const size_t sizeEnd = target.find('/', 6);
    const size_t size = std::stoul(target.substr(6, sizeEnd - 6));
    const std::string framing = target.substr(sizeEnd + 1);
    std::string body;
    for (size_t i = 0; i < size; ++i) body += static_cast<char>('a' + i % 26);
    CannedReply reply{200, "OK", body};
    if (framing == "close") reply.sendLength = false;
    if (framing == "chunked") {
        reply.sendLength = false;
        reply.headers = {"Transfer-Encoding: chunked"};
        std::string chunked;
        for (size_t at = 0; at < body.size(); at += 1000) {
            const std::string piece = body.substr(at, 1000);
            char sizeLine[16];
            std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", piece.size());
            chunked += sizeLine + piece + "\r\n";
        }
        reply.body = chunked + "0\r\n\r\n";
    }
    return reply;
}

TEST(HttpLimits, ABodyUpToTheLimitArrivesOneByteMoreFails) {
    TestHttpServer server(Sized);
    constexpr size_t kLimit = 4096;
    for (const std::string framing : {"length", "close", "chunked"}) {
        const Timed fits = Get(server.Url("/size/" + std::to_string(kLimit) + "/" + framing), kLimit, 5000);
        EXPECT_TRUE(fits.response.ok) << framing;
        EXPECT_EQ(fits.response.body.size(), kLimit) << framing;
        EXPECT_EQ(fits.response.body.substr(0, 3), "abc") << framing;
        const Timed over = Get(server.Url("/size/" + std::to_string(kLimit + 1) + "/" + framing), kLimit, 5000);
        ExpectFailure(over.response, Core::kHttpTooLarge, framing + ", one byte over");
    }
}

// A body whose connection ends before it is whole is no answer, even though what came is
// well-formed as far as it goes: short of its announced length, or chunked without its last
// chunk. The same bodies whole are answers.
TEST(HttpLimits, ABodyCutShortFails) {
    const std::string json = "{\"version\":\"9.9.9\"}";
    TestHttpServer server([json](const RecordedRequest& request) {
        const std::string target = request.Target();
        CannedReply reply{200, "OK", json};
        if (target.rfind("/chunked", 0) == 0) {
            reply.sendLength = false;
            reply.headers = {"Transfer-Encoding: chunked"};
            reply.body = "13\r\n" + json + "\r\n"; // 19 bytes
            if (target == "/chunked/whole") reply.body += "0\r\n\r\n";
        }
        if (target == "/length/cut") {
            reply.sendLength = false;
            reply.headers = {"Content-Length: 4096"};
        }
        return reply;
    });
    const struct {
        const char* path;
        bool whole;
    } cases[] = {
        {"/length/cut", false},
        {"/chunked/cut", false},
        {"/length/whole", true},
        {"/chunked/whole", true},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        // WinHTTP decodes chunks itself and shows its caller no framing, so only WinHTTP can
        // tell a chunked body cut before its last chunk; Wine's ends it as if it were whole.
        // The rule for it is shown natively, over sockets.
        if (std::string(c.path) == "/chunked/cut") continue;
#endif
        const Timed t = Get(server.Url(c.path), kRoomy, 5000);
        if (c.whole) {
            EXPECT_TRUE(t.response.ok) << c.path << ": " << t.response.error;
            EXPECT_EQ(t.response.body, json) << c.path;
        } else {
            ExpectFailure(t.response, Core::kHttpClosedEarly, c.path);
        }
    }
}

// "/to/<code>/<location>": answers <code> with that Location (none for "-"); "/rel/start"
// 302 to "here"; "/loop" 302 to itself; anything else 200 with the method and body it got.
CannedReply Redirecting(const RecordedRequest& request) {
    const std::string target = request.Target();
    if (target.rfind("/to/", 0) == 0) {
        CannedReply reply{std::stoi(target.substr(4, 3)), "Moved", ""};
        if (const std::string location = target.substr(8); location != "-") reply.headers = {"Location: " + location};
        return reply;
    }
    if (target == "/rel/start") return {302, "Found", "", {"Location: here"}};
    if (target == "/loop") return {302, "Found", "", {"Location: /loop"}};
    return {200, "OK", request.Method() + " " + target + " " + request.body};
}

TEST(HttpLimits, RedirectsAreFollowedOnlyToTheSameScheme) {
    TestHttpServer server(Redirecting);
    const std::string self = "http://127.0.0.1:" + std::to_string(server.Port());
    const struct {
        const char* what;
        std::wstring method;
        std::string path;
        uint32_t status; // 0: a failure with `error`
        std::string body;
        const char* error;
        size_t requests; // that reached the server
    } cases[] = {
        {"absolute path", L"GET", "/to/302//here?q=1", 200, "GET /here?q=1 ", "", 2},
        {"relative path", L"GET", "/rel/start", 200, "GET /rel/here ", "", 2},
        {"absolute address, 307 keeps POST", L"POST", "/to/307/" + self + "/here", 200, "POST /here {}", "", 2},
        {"303 goes on as GET", L"POST", "/to/303//here", 200, "GET /here ", "", 2},
        {"302 after a POST goes on as GET", L"POST", "/to/302//here", 200, "GET /here ", "", 2},
        {"308 keeps POST and body", L"POST", "/to/308//here", 200, "POST /here {}", "", 2},
        {"https after http", L"GET", "/to/302/https" + self.substr(4) + "/here", 0, "", Core::kHttpSchemeChanged, 1},
        {"another scheme", L"GET", "/to/301/ftp://127.0.0.1/here", 0, "", Core::kHttpSchemeChanged, 1},
        {"a loop", L"GET", "/loop", 0, "", Core::kHttpTooManyRedirects, 1 + Core::HttpClient::kMaxRedirects},
        {"no Location: the answer stands", L"GET", "/to/302/-", 302, "", "", 1},
    };
    for (const auto& c : cases) {
        const size_t before = server.Requests().size();
        const std::string body = c.method == L"POST" ? "{}" : "";
        const Core::HttpResponse r = Core::HttpClient::Request(c.method, server.Url(c.path), {}, body.data(),
                                                               static_cast<uint32_t>(body.size()), 5000, kRoomy);
        if (c.status == 0) {
            ExpectFailure(r, c.error, c.what);
        } else {
            EXPECT_EQ(r.statusCode, c.status) << c.what;
            EXPECT_EQ(r.body, c.body) << c.what;
            EXPECT_EQ(r.error, "") << c.what;
        }
        EXPECT_EQ(server.Requests().size() - before, c.requests) << c.what;
    }
}

} // namespace
