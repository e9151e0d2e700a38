/*
 * Checks how Core::Telemetry delivers an event. Each TrackEvent posts two compact JSON bodies, one
 * to the analytics URL and one to the API's /telemetry endpoint, each on its own thread.
 * FakeTransport records calls for checking bodies and headers. GatedTransport holds requests back
 * to show that a burst of one kind is cut down to the newest event. A local HTTP server checks
 * what reaches the wire. Further tests show that disabled, nameless and anonymous events send
 * nothing, and that turning statistics off leaves FeedbackClient untouched.
 */
#include "net/Telemetry.h"

#include "core/text/TextConvert.h"
#include "net/Endpoints.h"
#include "net/FeedbackClient.h"
#include "support/FakeTransport.h"
#include "support/LocalTransport.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using TestNet::FakeTransport;
using TestNet::TransportCall;

// Passed to Telemetry and expected unchanged in the API body's "os" field.
const std::string kOs = "Windows 10.0.19045 (x64)";

Core::Telemetry MakeTelemetry(const Core::HttpRequestFn& transport, const std::string& clientId = "cid-42") {
    // Argument order is measurement id, secret, client id, version, OS, transport. The first two
    // reappear in the query of AnalyticsUrl.
    return Core::Telemetry("G-Q4M7TZ2WHN", "Kd7wQpR2xNf5-ZtLm8YcVa", clientId, "1.1.0", kOs, transport);
}

std::wstring AnalyticsUrl() {
    // Wide, because TransportCall keeps the URL as a wide string.
    return Core::Utf8ToWide(std::string(Core::Endpoints::kAnalyticsUrl) +
                            "/mp/collect?measurement_id=G-Q4M7TZ2WHN&api_secret=Kd7wQpR2xNf5-ZtLm8YcVa");
}

std::wstring VendorUrl() {
    return Core::Utf8ToWide(std::string(Core::Endpoints::kApiUrl) + "/telemetry");
}

// The two sends run on their own threads, in no fixed order: pick each by its URL.
const TransportCall& CallTo(const std::vector<TransportCall>& calls, const std::wstring& url) {
    for (const TransportCall& c : calls) {
        if (c.url == url) return c;
    }
    // Records the failure but returns a call anyway, so the test goes on. Callers wait for their
    // calls first, so `calls` is not empty.
    ADD_FAILURE() << "no request to " << Core::WideToUtf8(url);
    return calls.front();
}

TEST(Telemetry, SendsBothBodiesCompactWithSortedKeys) {
    const FakeTransport transport;
    const Core::Telemetry telemetry = MakeTelemetry(transport.Fn());
    json params;
    // nlohmann::json keeps object keys in sorted order, so insertion order does not affect the
    // output.
    params["start_minimized"] = false; // inserted first, serialized second
    params["app_version"] = "1.1.0";
    telemetry.TrackEvent("app_start", params);

    ASSERT_TRUE(transport.WaitForCalls(2));
    const std::vector<TransportCall> calls = transport.Calls();
    const TransportCall& analytics = CallTo(calls, AnalyticsUrl());
    const TransportCall& vendor = CallTo(calls, VendorUrl());
    // The analytics body wraps the event in an "events" array under client_id. The API body sends
    // the same id as anonId, next to app, version and OS.
    EXPECT_EQ(analytics.body, R"j({"client_id":"cid-42","events":[{"name":"app_start","params":)j"
                              R"j({"app_version":"1.1.0","start_minimized":false}}]})j");
    EXPECT_EQ(vendor.body, R"j({"anonId":"cid-42","app":"quorvane","appVersion":"1.1.0","event":"app_start",)j"
                           R"j("os":"Windows 10.0.19045 (x64)","params":{"app_version":"1.1.0","start_minimized":false}})j");
    for (const TransportCall& c : calls) {
        EXPECT_EQ(c.method, L"POST");
        EXPECT_EQ(c.headers, std::vector<std::wstring>{L"Content-Type: application/json"});
        // Every request is a POST with exactly one header line and a 5000 ms timeout.
        EXPECT_EQ(c.timeoutMs, 5000);
    }
}

TEST(Telemetry, EventWithoutParametersSendsNullParams) {
    const FakeTransport transport;
    // A nullptr for the parameters is sent as JSON null in both bodies.
    MakeTelemetry(transport.Fn()).TrackEvent("benchmark_started", nullptr);

    ASSERT_TRUE(transport.WaitForCalls(2));
    const std::vector<TransportCall> calls = transport.Calls();
    EXPECT_EQ(CallTo(calls, AnalyticsUrl()).body,
              R"j({"client_id":"cid-42","events":[{"name":"benchmark_started","params":null}]})j");
    EXPECT_EQ(CallTo(calls, VendorUrl()).body,
              R"j({"anonId":"cid-42","app":"quorvane","appVersion":"1.1.0","event":"benchmark_started",)j"
              R"j("os":"Windows 10.0.19045 (x64)","params":null})j");
}

TEST(Telemetry, DisabledNamelessOrAnonymousEventsSendNothing) {
    const FakeTransport transport;
    Core::Telemetry disabled = MakeTelemetry(transport.Fn());
    // The three silent cases are: sending turned off, an empty event name, and an empty client id.
    disabled.enabled = false;
    disabled.TrackEvent("section_view", {{"section", "Dashboard"}});
    MakeTelemetry(transport.Fn()).TrackEvent("", nullptr);
    MakeTelemetry(transport.Fn(), "").TrackEvent("game_exited", nullptr);

    // Only the marker's two requests may arrive; anything started above would come first.
    MakeTelemetry(transport.Fn()).TrackEvent("marker", nullptr);
    ASSERT_TRUE(transport.WaitForCalls(2));
    const std::vector<TransportCall> calls = transport.Calls();
    // Checking the size after the wait shows that nothing besides the marker's two requests
    // arrived.
    ASSERT_EQ(calls.size(), 2u);
    for (const TransportCall& c : calls) EXPECT_NE(c.body.find("\"marker\""), std::string::npos) << c.body;
}

// Holds every request until opened, and keeps "<url> <body>" of each one that started.
class GatedTransport {
public:
    Core::HttpRequestFn Fn() const {
        return [s = state](std::wstring_view, const std::wstring& url, Core::HttpHeaderLines, const void* body,
                           uint32_t length, int32_t, size_t) {
            std::unique_lock<std::mutex> hold(s->lock);
            s->started.push_back(Core::WideToUtf8(url) + " " + std::string(static_cast<const char*>(body), length));
            // Wakes WaitForStarted, which waits on the same condition variable.
            s->changed.notify_all();
            s->changed.wait(hold, [&] { return s->open; });
            return FakeTransport::OkReply();
        };
    }
    bool WaitForStarted(size_t count) const {
        std::unique_lock<std::mutex> hold(state->lock);
        // A 60-second ceiling turns a hang into a returned false.
        return state->changed.wait_for(hold, std::chrono::seconds(60), [&] { return state->started.size() >= count; });
    }
    void Open() const {
        const std::lock_guard<std::mutex> hold(state->lock);
        state->open = true;
        state->changed.notify_all();
    }
    std::vector<std::string> Started() const {
        const std::lock_guard<std::mutex> hold(state->lock);
        return state->started;
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool open = false;
        std::vector<std::string> started;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

// A script's burst of commands: while the first event of a kind is on its way to an
// endpoint, the next of that kind waits, and of those only the newest is sent. Other kinds
// go their own way.
TEST(Telemetry, ABurstOfOneKindSendsOneAtATimeThenOnlyTheNewest) {
    const GatedTransport gate;
    const Core::Telemetry telemetry = MakeTelemetry(gate.Fn());
    // With the gate shut, event 0 is held at both endpoints. Events 1 to 98 are replaced by newer
    // ones while they wait, and only 99 remains to be sent.
    for (int i = 0; i < 100; ++i) telemetry.TrackEvent("resolution_applied", {{"n", i}});
    telemetry.TrackEvent("section_view", nullptr);
    // Two kinds times two endpoints: resolution_applied 0 and section_view, each to both URLs.
    ASSERT_TRUE(gate.WaitForStarted(4)) << "the first of each kind, to each endpoint";
    EXPECT_EQ(gate.Started().size(), 4u);

    gate.Open();
    // After opening, only the two sends of event 99 should follow, making six in all.
    ASSERT_TRUE(gate.WaitForStarted(6));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // room for a send too many
    const std::vector<std::string> started = gate.Started();
    ASSERT_EQ(started.size(), 6u);
    std::map<std::string, int> counts;
    for (const std::string& line : started) {
        // The closing brace marks where the number ends, so "\"n\":9}" could not match 99 and a
        // value like 990 would not pass for 99.
        for (const char* n : {"\"n\":0}", "\"n\":99}"})
            if (line.find(n) != std::string::npos) ++counts[n];
    }
    EXPECT_EQ(counts["\"n\":0}"], 2);
    EXPECT_EQ(counts["\"n\":99}"], 2);
}

TEST(Telemetry, InvalidUtf8IsReplacedNotThrown) {
    const FakeTransport transport;
    const Core::Telemetry telemetry = MakeTelemetry(transport.Fn());
    // "\xc3" opens a two-byte UTF-8 sequence that never finishes. The expected text holds the
    // bytes of U+FFFD in its place.
    EXPECT_NO_THROW(telemetry.TrackEvent("game_detected", {{"game", "Bad\xc3"}, {"resolution_ms", 0.5}}));
    ASSERT_TRUE(transport.WaitForCalls(2));
    EXPECT_NE(CallTo(transport.Calls(), VendorUrl()).body.find("\"game\":\"Bad\xef\xbf\xbd\""), std::string::npos);
}

TEST(Telemetry, ReachesARealServerUnchanged) {
    // Every request gets 204, and LocalTransport points the requests at this server's port.
    TestNet::TestHttpServer server([](const TestNet::RecordedRequest&) { return TestNet::CannedReply{204, "No Content", ""}; });
    MakeTelemetry(TestNet::LocalTransport(server.Port())).TrackEvent("update_check_error", {{"type", "network"}});

    ASSERT_TRUE(server.WaitForRequests(2));
    std::vector<TestNet::RecordedRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    // The two requests arrive in no fixed order. The swap puts the analytics request first.
    if (seen[0].Target() == "/telemetry") std::swap(seen[0], seen[1]);
    EXPECT_EQ(seen[0].requestLine,
              "POST /mp/collect?measurement_id=G-Q4M7TZ2WHN&api_secret=Kd7wQpR2xNf5-ZtLm8YcVa HTTP/1.1");
    EXPECT_EQ(seen[0].body,
              R"j({"client_id":"cid-42","events":[{"name":"update_check_error","params":{"type":"network"}}]})j");
    EXPECT_EQ(seen[1].requestLine, "POST /telemetry HTTP/1.1");
    EXPECT_EQ(seen[1].body, R"j({"anonId":"cid-42","app":"quorvane","appVersion":"1.1.0",)j"
                            R"j("event":"update_check_error","os":"Windows 10.0.19045 (x64)","params":{"type":"network"}})j");
    for (const TestNet::RecordedRequest& r : seen) {
        // Each request carries exactly one Content-Type line and one User-Agent line.
        EXPECT_EQ(r.HeaderLinesNamed("Content-Type"), std::vector<std::string>{"Content-Type: application/json"});
        EXPECT_EQ(r.HeaderLinesNamed("User-Agent"), std::vector<std::string>{"User-Agent: Quorvane/1.0"});
    }
}

TEST(Telemetry, StatisticsOffStillLetsFeedbackThrough) {
    TestNet::TestHttpServer server([](const TestNet::RecordedRequest&) { return TestNet::CannedReply{201, "Created", ""}; });
    Core::Telemetry telemetry = MakeTelemetry(TestNet::LocalTransport(server.Port()));
    telemetry.enabled = false;
    // Sending is turned off, so this event must not reach the server.
    telemetry.TrackEvent("feedback_sent", {{"kind", 1}});

    const Core::FeedbackClient feedback("1.1.0", kOs, "cid-42", TestNet::LocalTransport(server.Port()));
    // The promise is held by a shared_ptr so the callback stays copyable. get() blocks until the
    // callback reports.
    const auto delivered = std::make_shared<std::promise<bool>>();
    std::future<bool> result = delivered->get_future();
    feedback.Send("hello", 1, "", [delivered](bool ok) { delivered->set_value(ok); });
    EXPECT_TRUE(result.get());

    const std::vector<TestNet::RecordedRequest> seen = server.Requests();
    // Exactly one request, the feedback, even though the telemetry event was tracked first.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Target(), "/feedback");
}

} // namespace
