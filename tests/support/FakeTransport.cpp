/*
 * Each request function from Fn copies a shared pointer to one state and records every call there
 * under its mutex, waking any waiters. Calls and WaitForCalls read that same list from the test's
 * thread.
 */
#include "support/FakeTransport.h"

namespace TestNet {

FakeTransport::FakeTransport(Core::HttpResponse reply) : state(std::make_shared<State>()) {
    state->reply = std::move(reply);
}

Core::HttpResponse FakeTransport::OkReply() {
    Core::HttpResponse reply;
    reply.ok = true;
    reply.statusCode = 200;
    return reply;
}

Core::HttpRequestFn FakeTransport::Fn() const {
    return [shared = state](std::wstring_view method, const std::wstring& url, Core::HttpHeaderLines headers,
                            const void* body, uint32_t bodyLength, int32_t timeoutMs, size_t maxBodyBytes) {
        TransportCall call;
        call.method = std::wstring(method);
        call.url = url;
        for (const std::wstring_view line : headers) call.headers.emplace_back(line);
        if (body) call.body.assign(static_cast<const char*>(body), bodyLength);
        // Tells a null body apart from an empty one, since both leave body empty.
        call.bodyPointerSet = body != nullptr;
        call.timeoutMs = timeoutMs;
        call.maxBodyBytes = maxBodyBytes;
        // The call is built before locking, so only the append, the wake-up and the copy of the
        // reply happen under the mutex.
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->calls.push_back(std::move(call));
        shared->changed.notify_all();
        return shared->reply;
    };
}

std::vector<TransportCall> FakeTransport::Calls() const {
    const std::lock_guard<std::mutex> lock(state->mutex);
    return state->calls;
}

bool FakeTransport::WaitForCalls(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state->mutex);
    // The predicate makes a count already reached return at once and rides out spurious wake-ups.
    // False means the timeout passed first.
    return state->changed.wait_for(lock, timeout, [&] { return state->calls.size() >= count; });
}

} // namespace TestNet
