#pragma once
// Posts the feedback form to the vendor's feedback endpoint on a detached thread and
// reports delivery through a callback. Independent of the usage-statistics switch.
#include "net/HttpClient.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Core {

class FeedbackClient {
public:
    // Keeps copies; request is the transport seam.
    FeedbackClient(std::string appVersion, std::string os, std::string clientId,
                   HttpRequestFn request = HttpClient::Request);

    // Returns at once. kind: 0 bug, 1 feedback, 2 feature (others count as feedback);
    // contact may be empty (then left out of the body). onDone, when set, is called
    // exactly once with true when the endpoint answered 2xx: on the sending thread, or on
    // the calling thread with false when no thread could be started.
    void Send(const std::string& message, uint32_t kind, const std::string& contact,
              std::function<void(bool)> onDone) const;

    // The body Send posts: compact JSON, keys in ascending byte order.
    std::string BuildBody(const std::string& message, uint32_t kind, const std::string& contact) const;

    static const char* KindText(uint32_t kind);
    // https://<vendor API host>/feedback
    static std::wstring Url();

    static constexpr int32_t kTimeoutMs = 8000;
    // Only the status of the answer matters; its body is read up to this, and no further.
    static constexpr size_t kMaxReplyBytes = 1024;

private:
    const std::string appVersion;
    const std::string os;
    const std::string clientId;
    const HttpRequestFn request;
};

} // namespace Core
