/*
 * Tests HttpClient's Request and PostJson end to end against a TestHttpServer. Route answers by
 * path. The checks cover the response fields (ok, statusCode, body and error) and the requests the
 * server recorded. Cases cover the time-out floor, status ranges, byte-exact bodies, the request
 * line and headers sent, the single Content-Type line PostJson adds, and the error text for
 * unsplittable URLs, closed ports, silent servers and https to a plain server.
 */
#include "net/HttpClient.h"

#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The request function against a real server on 127.0.0.1: natively over the plain
// socket transport, under Wine over WinHTTP.
namespace {

using TestNet::CannedReply;
using TestNet::RecordedRequest;
using TestNet::TestHttpServer;

constexpr size_t kRoomy = size_t{1} << 20; // a body limit none of these answers reaches

// "/status/NNN" answers NNN with a body that says which; "/echo" answers 200 with the
// request body; anything else 200 empty.
CannedReply Route(const RecordedRequest& request) {
    const std::string target = request.Target();
    if (target.rfind("/status/", 0) == 0) {
        // Offset 8 skips the eight characters of "/status/", and atoi reads the digits after them,
        // so "/status/404" gives 404.
        const int status = std::atoi(target.c_str() + 8);
        // A 204 gets an empty body, which is what StatusDecidesOkAndBodyArrivesAsSent expects for
        // it.
        return {status, "Whatever", status == 204 ? "" : "body of " + std::to_string(status)};
    }
    if (target == "/echo") return {200, "OK", request.body};
    return {200, "OK", ""};
}

// Header order depends on the transport, so header lists are compared after sorting.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(HttpClient, TimeOutIsNeverBelowOneSecond) {
    const struct {
        int32_t given;
        int32_t used;
    } cases[] = {{-5, 1000}, {0, 1000}, {500, 1000}, {999, 1000}, {1000, 1000}, {1001, 1001}, {8000, 8000}};
    for (const auto& c : cases) EXPECT_EQ(Core::HttpClient::EffectiveTimeoutMs(c.given), c.used) << c.given;
}

TEST(HttpClient, StatusDecidesOkAndBodyArrivesAsSent) {
    TestHttpServer server(Route);
    const struct {
        uint32_t status;
        bool ok;
    } cases[] = {{200, true}, {201, true}, {204, true}, {299, true}, {300, false}, {404, false}, {500, false}};
    for (const auto& c : cases) {
        const std::string status = std::to_string(c.status);
        const Core::HttpResponse r =
            Core::HttpClient::Request(L"GET", server.Url("/status/" + status), {}, nullptr, 0, 5000, kRoomy);
        EXPECT_EQ(r.ok, c.ok) << status;
        EXPECT_EQ(r.statusCode, c.status);
        EXPECT_EQ(r.body, c.status == 204 ? "" : "body of " + status);
        EXPECT_EQ(r.error, "") << status;
    }
}

TEST(HttpClient, BinaryAndLargeBodiesArriveByteForByte) {
    TestHttpServer server(Route);
    // The explicit length 8 keeps the embedded NUL. The bytes also include CR LF and values above
    // 0x7f.
    std::string small("a\0b\xff\xfe\r\n\xc3", 8);
    std::string large(300000, '\0');
    // Byte values repeat with period 251, so a dropped or doubled block of a power-of-two size
    // would shift the pattern and fail the comparison.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
    for (const std::string& body : {small, large}) {
        const Core::HttpResponse r = Core::HttpClient::Request(
            L"POST", server.Url("/echo"), {}, body.data(), static_cast<uint32_t>(body.size()), 5000, kRoomy);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.body.size(), body.size());
        // Compared with EXPECT_TRUE so a failure does not print 300000 bytes.
        EXPECT_TRUE(r.body == body);
    }
    const std::vector<RecordedRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].body == small);
    EXPECT_TRUE(seen[1].body == large);
}

TEST(HttpClient, SendsPathQueryAndUserAgentUnchanged) {
    TestHttpServer server(Route);
    // The query holds a percent-escape and an empty value, which must reach the request line
    // unchanged.
    const std::string target = "/mp/collect?measurement_id=G-AB12CD34EF&api_secret=Kd7w-Qp_R2%2Fx&empty=";
    const std::wstring_view headers[] = {L"X-First: one", L"X-Second: two words"};
    EXPECT_TRUE(Core::HttpClient::Request(L"GET", server.Url(target), headers, nullptr, 0, 5000, kRoomy).ok);
    EXPECT_TRUE(Core::HttpClient::Request(L"GET", server.Url(""), {}, nullptr, 0, 5000, kRoomy).ok);

    const std::vector<RecordedRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].requestLine, "GET " + target + " HTTP/1.1");
    // The client adds its own User-Agent, and exactly one such line.
    EXPECT_EQ(seen[0].HeaderLinesNamed("User-Agent"), std::vector<std::string>{"User-Agent: Quorvane/1.0"});
    EXPECT_EQ(seen[0].HeaderLinesNamed("X-First"), std::vector<std::string>{"X-First: one"});
    EXPECT_EQ(seen[0].HeaderLinesNamed("X-Second"), std::vector<std::string>{"X-Second: two words"});
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[1].Target(), "/"); // a URL without a path asks for the root
}

TEST(HttpClient, PostJsonAddsExactlyOneContentTypeLine) {
    TestHttpServer server(Route);
    const std::string body = R"({"a":1,"b":"\u00e9"})";
    const Core::HttpResponse plain = Core::HttpClient::Request(L"POST", server.Url("/telemetry"), {}, body.data(),
                                                               static_cast<uint32_t>(body.size()), 5000, kRoomy);
    const Core::HttpResponse json = Core::HttpClient::PostJson(server.Url("/telemetry"), body, 5000, kRoomy);
    EXPECT_TRUE(plain.ok);
    EXPECT_TRUE(json.ok);

    const std::vector<RecordedRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].requestLine, "POST /telemetry HTTP/1.1");
    EXPECT_EQ(seen[1].body, body);
    EXPECT_EQ(seen[1].HeaderLinesNamed("Content-Type"),
              std::vector<std::string>{"Content-Type: application/json"});
    // Everything else is what the transport sends for any POST of that body.
    std::vector<std::string> expected = seen[0].headerLines;
    expected.push_back("Content-Type: application/json");
    EXPECT_EQ(Sorted(seen[1].headerLines), Sorted(expected));
    // The raw request must also carry the line as a complete header between CR LF pairs.
    EXPECT_NE(seen[1].raw.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
}

// A failure must carry status 0 and an empty body, with only the error text set.
void ExpectFailure(const Core::HttpResponse& r, const std::string& error, const std::string& what) {
    EXPECT_FALSE(r.ok) << what;
    EXPECT_EQ(r.statusCode, 0u) << what;
    EXPECT_EQ(r.body, "") << what;
    EXPECT_EQ(r.error, error) << what;
}

TEST(HttpClient, UnsplittableUrlsAreInvalid) {
    // Each of these lacks a scheme, a host, or both.
    for (const std::wstring url : {L"", L"127.0.0.1/status/200", L"http://", L"http:///status/200", L"no url"}) {
        ExpectFailure(Core::HttpClient::Request(L"GET", url, {}, nullptr, 0, 5000, kRoomy), "Invalid URL",
                      std::string(url.begin(), url.end()));
    }
}

TEST(HttpClient, UnreachableOrSilentServersFail) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/x";
    ExpectFailure(Core::HttpClient::Request(L"GET", std::wstring(closed.begin(), closed.end()), {}, nullptr, 0,
                                            1000, kRoomy),
                  "HTTP request failed", "closed port");

    // Time-outs of 0 and 500 ms still give up (after the 1000 ms floor) with the same text.
    TestHttpServer silent{TestHttpServer::NeverAnswer{}};
    for (const int32_t timeoutMs : {0, 500}) {
        ExpectFailure(Core::HttpClient::PostJson(silent.Url("/feedback"), "{}", timeoutMs, kRoomy),
                      Core::kHttpTimedOut, "silent server, time-out " + std::to_string(timeoutMs));
    }

    // A secure request to a plain-text server cannot succeed either: natively at once (no
    // TLS), over WinHTTP when the handshake gets no answer before the deadline.
    TestHttpServer plain(Route);
    const std::string secure = "https://127.0.0.1:" + std::to_string(plain.Port()) + "/status/200";
    const Core::HttpResponse r = Core::HttpClient::Request(L"GET", std::wstring(secure.begin(), secure.end()), {},
                                                           nullptr, 0, 1000, kRoomy);
    // Both error texts are accepted because the two transports fail in different ways. Any other
    // text fails the check.
    ExpectFailure(r, r.error == Core::kHttpTimedOut ? Core::kHttpTimedOut : "HTTP request failed",
                  "https to plain server");
}

} // namespace
