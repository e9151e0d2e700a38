// Starts many usage-event and feedback sends against a local server that accepts and
// never answers, then returns from main while they are still running. The process must
// end with exit code 0 and without waiting for them: the detached senders may not touch
// anything that is destroyed at exit.
//
// Usage: SenderExit <port> <sends per wave>
#include "core/os/DetachedThread.h"
#include "net/FeedbackClient.h"
#include "net/Telemetry.h"
#include "support/LocalTransport.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Trivially destructible: still readable by the senders while the process exits.
std::atomic<int> entered{0};
// Used by the burst thread past the end of main, so never destroyed; reachable from
// here, so not a leak either.
const Core::Telemetry* telemetry = nullptr;
const Core::FeedbackClient* feedback = nullptr;

// Registered first, so it runs last at exit: after every function-local static of the
// program has been destroyed. It stretches the teardown until more senders have started
// (bounded), as a slow or preempted exit would, so that any sender still relying on a
// destroyed object is caught in the act instead of by luck.
void LingerAtExit() {
    const int seen = entered.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (entered.load() < seen + 16 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool HeadersIntact(Core::HttpHeaderLines headers) {
    constexpr std::wstring_view expected = L"Content-Type: application/json";
    if (headers.size() != 1 || headers[0].size() != expected.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (headers[0][i] != expected[i]) return false;
    }
    return true;
}

void StartSends(int count) {
    for (int i = 0; i < count; ++i) {
        telemetry->TrackEvent("app_start", {{"app_version", "1.1.0"}, {"start_minimized", false}});
        feedback->Send("message " + std::to_string(i), static_cast<uint32_t>(i % 3), "", [](bool) {});
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::atexit(LingerAtExit);
    const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
    const int count = std::atoi(argv[2]);
    const Core::HttpRequestFn local = TestNet::LocalTransport(port);
    const Core::HttpRequestFn counting = [local](std::wstring_view method, const std::wstring& url,
                                                 Core::HttpHeaderLines headers, const void* body,
                                                 uint32_t bodyLength, int32_t timeoutMs, size_t maxBodyBytes) {
        // Reads the header lines character by character (instrumented code, so that a
        // sanitizer sees every access) and counts the sender once it has done so.
        if (!HeadersIntact(headers)) std::abort();
        entered.fetch_add(1);
        return local(method, url, headers, body, bodyLength, timeoutMs, maxBodyBytes);
    };
    telemetry = new Core::Telemetry("G-Q4M7TZ2WHN", "Kd7wQpR2xNf5-ZtLm8YcVa", "cid", "1.1.0",
                                    "Windows 10.0.19045 (x64)", counting);
    feedback = new Core::FeedbackClient("1.1.0", "Windows 10.0.19045 (x64)", "cid", counting);

    // First wave: wait (bounded) until every sender is inside its request, so that exit
    // meets threads blocked on the network.
    StartSends(count);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (entered.load() < 3 * count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Second wave, from another thread that is still starting senders while main returns:
    // exit also meets senders that are only beginning to build and send their requests.
    const int firstWave = entered.load();
    Core::StartDetachedThread([count] { StartSends(count); });
    while (entered.load() < firstWave + count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    return 0;
}
