/*
 * These tests cover the update check: version texts parsed into integer parts, candidate versions
 * compared with current ones, manifest JSON turned into an UpdateCheckResult, and how HTTP
 * failures are reported. UpdateChecker is built around a transport function. FakeTransport answers
 * with a canned HttpResponse and records each call, while LocalTransport sends requests to a
 * TestHttpServer on a local port. CheckForUpdates takes the current version and the manifest URL.
 * It fetches the manifest, reads it and compares it against the current version, and the current
 * version is echoed back in every result.
 */
#include "net/UpdateChecker.h"

#include "core/text/TextConvert.h"
#include "net/Endpoints.h"
#include "support/FakeTransport.h"
#include "support/LocalTransport.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Core::UpdateStatus;

// An optional single v or V may be followed by dot-separated decimal numbers, and a trailing dot
// is tolerated ("1.2." gives {1, 2}). Leading zeros read as numbers ("V007.0" gives {7, 0}).
// Anything else, such as a space, a sign, an empty part, a suffix or a doubled v, yields an empty
// vector. 2147483647 still fits, but a part beyond the int32_t range throws out_of_range instead
// of returning empty.
TEST(UpdateChecker, ParsesVersionTexts) {
    const struct {
        std::string text;
        std::vector<int32_t> parts;
    } cases[] = {
        {"1.2.3", {1, 2, 3}}, {"v1.10", {1, 10}},  {"V007.0", {7, 0}}, {"1.2.", {1, 2}},
        {"", {}},             {"v", {}},           {"1..2", {}},       {"1.2.0-beta", {}},
        {" 1.2", {}},         {"+1.2", {}},        {"vv1", {}},        {"2147483647", {2147483647}},
    };
    // An empty vector is how a rejected text is told apart from a parsed one.
    for (const auto& c : cases) EXPECT_EQ(Core::UpdateChecker::ParseVersion(c.text), c.parts) << c.text;
    EXPECT_THROW(Core::UpdateChecker::ParseVersion("1.12345678901"), std::out_of_range);
}

TEST(UpdateChecker, ComparesNumericallyAndFallsBackToTextDifference) {
    const struct {
        std::string candidate;
        std::string current;
        bool newer;
    } cases[] = {
        {"1.1.0", "1.1.0", false},  {"v1.1.0", "1.1.0", false}, {"1.1", "1.1.0", false},
        {"1.1.1", "1.1.0", true},   {"1.2", "1.1.0", true},      {"2", "1.1.0", true},
        {"1.1.0.1", "1.1.0", true}, {"1.0.9", "1.1.0", false},   {"0.9.99", "1.1.0", false},
        {"1.10.0", "1.9.0", true},  {"1.2.0-beta", "1.1.0", true}, {"1..2", "1.1.0", true},
        {"x", "x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Core::UpdateChecker::IsNewerVersion(c.candidate, c.current), c.newer)
            << c.candidate << " vs " << c.current;
    }
}

// Each body is served as a successful reply and compared against "1.1.0". Unknown members and
// surrounding whitespace are allowed. A non-object body or trailing text gives "Invalid update
// metadata format" with no latest version. A null downloadUrl or a non-string releaseNotes gives
// the same error, but latestVersion is already "1.2", so version is stored before the other
// members are checked. An oversized part keeps its text and becomes InvalidMetadata, so
// ParseVersion's out_of_range does not escape.
TEST(UpdateChecker, ReadsTheManifest) {
    const struct {
        std::string body;
        UpdateStatus status;
        std::string latest;
        std::string error;
    } cases[] = {
        {R"({"version":"1.1.0"})", UpdateStatus::UpToDate, "1.1.0", ""},
        {R"({"version":"v1.1.0"})", UpdateStatus::UpToDate, "v1.1.0", ""},
        {R"({"version":"1.1"})", UpdateStatus::UpToDate, "1.1", ""},
        {R"({"version":"1.0.9"})", UpdateStatus::UpToDate, "1.0.9", ""},
        {R"({"version":"0.9.99"})", UpdateStatus::UpToDate, "0.9.99", ""},
        {R"({"version":"1.1.1"})", UpdateStatus::UpdateAvailable, "1.1.1", ""},
        {R"({"version":"1.2"})", UpdateStatus::UpdateAvailable, "1.2", ""},
        {R"({"version":"2"})", UpdateStatus::UpdateAvailable, "2", ""},
        {R"({"version":"1.1.0.1"})", UpdateStatus::UpdateAvailable, "1.1.0.1", ""},
        {R"({"version":"1.2.0-beta"})", UpdateStatus::UpdateAvailable, "1.2.0-beta", ""},
        {R"({"version":"1..2"})", UpdateStatus::UpdateAvailable, "1..2", ""},
        {R"( {"version":"1.2","other":[1,{"x":null}]} )", UpdateStatus::UpdateAvailable, "1.2", ""},
        {R"({"version":"1.12345678901.0"})", UpdateStatus::InvalidMetadata, "1.12345678901.0",
         "Invalid update metadata format"},
        {R"([{"version":"1.2"}])", UpdateStatus::InvalidMetadata, "", "Invalid update metadata format"},
        {"42", UpdateStatus::InvalidMetadata, "", "Invalid update metadata format"},
        {R"("1.2")", UpdateStatus::InvalidMetadata, "", "Invalid update metadata format"},
        {"", UpdateStatus::InvalidMetadata, "", "Invalid update metadata format"},
        {R"({"version":"1.2"} x)", UpdateStatus::InvalidMetadata, "", "Invalid update metadata format"},
        {R"({"version":1.2})", UpdateStatus::InvalidMetadata, "", "Invalid update metadata format"},
        {R"({"version":"1.2","downloadUrl":null})", UpdateStatus::InvalidMetadata, "1.2",
         "Invalid update metadata format"},
        {R"({"version":"1.2","releaseNotes":5})", UpdateStatus::InvalidMetadata, "1.2",
         "Invalid update metadata format"},
        {R"({})", UpdateStatus::InvalidMetadata, "", "Missing version field"},
        {R"({"version":""})", UpdateStatus::InvalidMetadata, "", "Missing version field"},
        {R"({"downloadUrl":"https://d"})", UpdateStatus::InvalidMetadata, "", "Missing version field"},
    };
    for (const auto& c : cases) {
        // A canned success reply whose body is replaced for each case.
        Core::HttpResponse reply = TestNet::FakeTransport::OkReply();
        reply.body = c.body;
        const Core::UpdateCheckResult r =
            Core::UpdateChecker(TestNet::FakeTransport(reply).Fn()).CheckForUpdates("1.1.0", L"https://h/v.json");
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_EQ(r.latestVersion, c.latest) << c.body;
        EXPECT_EQ(r.error, c.error) << c.body;
        // The current version passed in comes back in every outcome, including errors.
        EXPECT_EQ(r.currentVersion, "1.1.0");
    }
}

TEST(UpdateChecker, KeepsDownloadAddressAndNotes) {
    Core::HttpResponse reply = TestNet::FakeTransport::OkReply();
    reply.body = R"({"releaseNotes":"Faster \u00e9","downloadUrl":"https://example.com/q.exe","version":"v1.3"})";
    const TestNet::FakeTransport transport(reply);
    const std::wstring url = Core::UpdateChecker::ManifestUrl();
    const Core::UpdateCheckResult r = Core::UpdateChecker(transport.Fn()).CheckForUpdates("1.1.0", url);
    EXPECT_EQ(r.status, UpdateStatus::UpdateAvailable);
    EXPECT_EQ(r.latestVersion, "v1.3");
    EXPECT_EQ(r.downloadUrl, "https://example.com/q.exe");
    EXPECT_EQ(r.releaseNotes, "Faster \xc3\xa9");
    EXPECT_EQ(r.error, "");

    // One plain GET of the manifest on the vendor's site: no header lines, no body, 5 s.
    const std::vector<TestNet::TransportCall> calls = transport.Calls();
    // Exactly one transport call is made, with no retry or second request.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, L"GET");
    // The manifest URL is built from the site constant plus the manifest path, converted to a wide
    // string.
    EXPECT_EQ(calls[0].url, Core::Utf8ToWide(std::string(Core::Endpoints::kWebSiteUrl) + "/quorvane/version.json"));
    EXPECT_TRUE(calls[0].headers.empty());
    EXPECT_FALSE(calls[0].bodyPointerSet);
    EXPECT_EQ(calls[0].timeoutMs, 5000);
}

// The server answers 200 only on the manifest path and 404 everywhere else. The 404 body still
// holds a valid, newer version, so any value read from it would show up in latestVersion.
TEST(UpdateChecker, NetworkFailuresKeepTheClientsText) {
    TestNet::TestHttpServer server([](const TestNet::RecordedRequest& request) {
        if (request.Target() == "/quorvane/version.json") return TestNet::CannedReply{200, "OK", R"({"version":"1.1.0"})"};
        return TestNet::CannedReply{404, "Not Found", R"({"version":"9.9"})"};
    });
    const std::wstring manifest = Core::UpdateChecker::ManifestUrl();
    const Core::UpdateChecker local(TestNet::LocalTransport(server.Port()));

    const Core::UpdateCheckResult found = local.CheckForUpdates("1.1.0", manifest);
    EXPECT_EQ(found.status, UpdateStatus::UpToDate);
    EXPECT_EQ(found.latestVersion, "1.1.0");

    // Appending .old makes the path unknown, so the non-2xx status alone becomes NetworkError with
    // its own text.
    const Core::UpdateCheckResult missing = local.CheckForUpdates("1.1.0", manifest + L".old");
    EXPECT_EQ(missing.status, UpdateStatus::NetworkError);
    EXPECT_EQ(missing.error, "Update endpoint unavailable");
    EXPECT_EQ(missing.latestVersion, ""); // a non-2xx body is never read

    // A port with nothing listening makes the request itself fail, which produces a text different
    // from the one for a non-2xx reply.
    const Core::UpdateChecker unreachable(TestNet::LocalTransport(TestNet::TestHttpServer::ClosedPort()));
    const Core::UpdateCheckResult failed = unreachable.CheckForUpdates("1.1.0", manifest);
    EXPECT_EQ(failed.status, UpdateStatus::NetworkError);
    EXPECT_EQ(failed.error, "HTTP request failed");
    EXPECT_EQ(failed.currentVersion, "1.1.0");

    // at(0) is the first request recorded, the successful check. The server sees only the path in
    // its request line, not the host from the manifest URL.
    EXPECT_EQ(server.Requests().at(0).requestLine, "GET /quorvane/version.json HTTP/1.1");
}

} // namespace
