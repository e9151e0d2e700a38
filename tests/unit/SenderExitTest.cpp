#include "support/ChildProcess.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

// The senders run on detached threads that may still be inside a request when the
// process exits. A helper leaves main while a few hundred of them hang on a server that
// never answers: it must exit with code 0, without a crash or a sanitizer report, and
// without waiting for them (the bound is generous; the senders' own time-outs are 5 s
// and 8 s, and the helper's start alone can take seconds under Wine).
TEST(SenderExit, ProcessExitsCleanlyWhileSendsHang) {
    TestNet::TestHttpServer silent{TestNet::TestHttpServer::NeverAnswer{}};
    const std::optional<int> exitCode =
        TestNet::RunHelper("SenderExit", {std::to_string(silent.Port()), "48"}, std::chrono::seconds(30));
    ASSERT_TRUE(exitCode.has_value()) << "the helper did not end within 30 s";
    EXPECT_EQ(*exitCode, 0);
    RecordProperty("requests_received_before_exit", static_cast<int>(silent.Requests().size()));
}

} // namespace
