/*
 * Tests that FeedbackClient turns each Send into one POST of a compact JSON body, keys in sorted
 * order, to the feedback endpoint, and reports the outcome to a callback from a detached send. A
 * FakeTransport records each call so its body, method, URL, headers and timeout can be checked. A
 * local TestHttpServer reached through LocalTransport shows how the server's reply becomes the
 * callback's bool. The numeric kind becomes text, and the contact field is left out only when it
 * is empty.
 */
#include "net/FeedbackClient.h"

#include "core/text/TextConvert.h"
#include "net/Endpoints.h"
#include "support/FakeTransport.h"
#include "support/LocalTransport.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

namespace {

using TestNet::FakeTransport;

// The OS text every client is built with; it reappears verbatim as "os" in each expected body.
const std::string kOs = "Windows 10.0.22631 (x64)";

// Sends once and returns what the callback received (waits for it: the send is detached).
bool SendAndWait(const Core::FeedbackClient& client, const std::string& message, uint32_t kind,
                 const std::string& contact) {
    // Shared with the sending thread, which may still be leaving set_value when get returns.
    const auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    client.Send(message, kind, contact, [done](bool ok) { done->set_value(ok); });
    // get blocks until the callback runs, so no test ends while its send is still going; a
    // callback that never fires would hang here.
    return result.get();
}

// Kind 0 gives "bug", 1 "feedback", 2 "feature", and the unlisted 7 falls back to "feedback". A
// contact of a single space is kept, so only an empty contact is omitted.
TEST(FeedbackClient, BodyIsCompactSortedAndCarriesTheKindText) {
    const struct {
        uint32_t kind;
        std::string contact;
        std::string body;
    } cases[] = {
        {0, "", R"j({"anonId":"cid-7","app":"quorvane","appVersion":"1.1.0","kind":"bug","message":"It \"froze\"\n",)j"
                R"j("os":"Windows 10.0.22631 (x64)"})j"},
        {1, "me@example.com",
         R"j({"anonId":"cid-7","app":"quorvane","appVersion":"1.1.0","contact":"me@example.com","kind":"feedback",)j"
         R"j("message":"It \"froze\"\n","os":"Windows 10.0.22631 (x64)"})j"},
        {2, " ", R"j({"anonId":"cid-7","app":"quorvane","appVersion":"1.1.0","contact":" ","kind":"feature",)j"
                 R"j("message":"It \"froze\"\n","os":"Windows 10.0.22631 (x64)"})j"},
        {7, "", R"j({"anonId":"cid-7","app":"quorvane","appVersion":"1.1.0","kind":"feedback",)j"
                R"j("message":"It \"froze\"\n","os":"Windows 10.0.22631 (x64)"})j"},
    };
    for (const auto& c : cases) {
        // A fresh transport for each case, so Calls() holds exactly this case's one request.
        const FakeTransport transport;
        const Core::FeedbackClient client("1.1.0", kOs, "cid-7", transport.Fn());
        EXPECT_TRUE(SendAndWait(client, "It \"froze\"\n", c.kind, c.contact));
        const std::vector<TestNet::TransportCall> calls = transport.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].body, c.body) << "kind " << c.kind;
        EXPECT_EQ(calls[0].method, L"POST");
        EXPECT_EQ(calls[0].url, Core::Utf8ToWide(std::string(Core::Endpoints::kApiUrl) + "/feedback"));
        EXPECT_EQ(calls[0].headers, std::vector<std::wstring>{L"Content-Type: application/json"});
        EXPECT_EQ(calls[0].timeoutMs, 8000);
    }
}

TEST(FeedbackClient, EmptyMessageIsStillSentAndNoCallbackIsFine) {
    const FakeTransport transport;
    // With no callback there is nothing to wait on, so the test waits for the transport to record
    // the call instead.
    Core::FeedbackClient("1.1.0", kOs, "cid-7", transport.Fn()).Send("", 1, "", {});
    ASSERT_TRUE(transport.WaitForCalls(1));
    EXPECT_EQ(transport.Calls()[0].body, R"j({"anonId":"cid-7","app":"quorvane","appVersion":"1.1.0","kind":"feedback",)j"
                                         R"j("message":"","os":"Windows 10.0.22631 (x64)"})j");
}

// A 201 reply counts as taken, while a 400 reply and a closed port both give false.
TEST(FeedbackClient, CallbackTellsWhetherTheServerTookIt) {
    TestNet::TestHttpServer created([](const TestNet::RecordedRequest&) { return TestNet::CannedReply{201, "Created", ""}; });
    TestNet::TestHttpServer refused([](const TestNet::RecordedRequest&) { return TestNet::CannedReply{400, "Bad Request", "no"}; });
    const auto client = [](uint16_t port) {
        return Core::FeedbackClient("1.1.0", kOs, "cid-7", TestNet::LocalTransport(port));
    };
    EXPECT_TRUE(SendAndWait(client(created.Port()), "works", 0, "a@b.c"));
    EXPECT_FALSE(SendAndWait(client(refused.Port()), "refused", 0, ""));
    EXPECT_FALSE(SendAndWait(client(TestNet::TestHttpServer::ClosedPort()), "nobody home", 2, ""));

    // Only the server that answered 201 has its request inspected; its request line shows the path
    // taken from the API URL plus "/feedback".
    const std::vector<TestNet::RecordedRequest> seen = created.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].requestLine, "POST /feedback HTTP/1.1");
    EXPECT_EQ(seen[0].body, R"j({"anonId":"cid-7","app":"quorvane","appVersion":"1.1.0","contact":"a@b.c",)j"
                            R"j("kind":"bug","message":"works","os":"Windows 10.0.22631 (x64)"})j");
}

} // namespace
