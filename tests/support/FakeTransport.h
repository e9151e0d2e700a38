#pragma once
// A request function that records each call and answers with a fixed response, for
// checking what the senders hand to the transport without a network. Its state is
// shared with every copy, so detached sender threads keep it alive after the test's
// own handle is gone.
#include "net/HttpClient.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestNet {

struct TransportCall {
    std::wstring method;
    std::wstring url;
    std::vector<std::wstring> headers;
    std::string body;
    bool bodyPointerSet = false;
    int32_t timeoutMs = 0;
    size_t maxBodyBytes = 0;
};

class FakeTransport {
public:
    explicit FakeTransport(Core::HttpResponse reply = OkReply());

    Core::HttpRequestFn Fn() const;
    std::vector<TransportCall> Calls() const;
    bool WaitForCalls(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

    static Core::HttpResponse OkReply();

private:
    struct State {
        Core::HttpResponse reply;
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<TransportCall> calls;
    };
    std::shared_ptr<State> state;
};

} // namespace TestNet
