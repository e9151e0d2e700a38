#include "net/FeedbackClient.h"

#include "core/os/DetachedThread.h"
#include "core/text/TextConvert.h"
#include "net/Endpoints.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace Core {

FeedbackClient::FeedbackClient(std::string appVersion_, std::string os_, std::string clientId_,
                               HttpRequestFn request_)
    : appVersion(std::move(appVersion_)), os(std::move(os_)), clientId(std::move(clientId_)),
      request(std::move(request_)) {}

const char* FeedbackClient::KindText(uint32_t kind) {
    switch (kind) {
    case 0:
        return "bug";
    case 2:
        return "feature";
    default:
        return "feedback";
    }
}

std::wstring FeedbackClient::Url() {
    return Utf8ToWide(std::string(Endpoints::kApiUrl) + "/feedback");
}

std::string FeedbackClient::BuildBody(const std::string& message, uint32_t kind, const std::string& contact) const {
    nlohmann::json body;
    body["app"] = "quorvane";
    body["message"] = message;
    body["kind"] = KindText(kind);
    if (!contact.empty()) body["contact"] = contact;
    body["appVersion"] = appVersion;
    body["os"] = os;
    body["anonId"] = clientId;
    // Texts come from the dialog's fixed-size buffers; a cut multi-byte sequence must not
    // throw on the user-interface thread, so invalid UTF-8 is replaced.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void FeedbackClient::Send(const std::string& message, uint32_t kind, const std::string& contact,
                          std::function<void(bool)> onDone) const {
    std::string body = BuildBody(message, kind, contact);
    // The thread owns everything it uses (body, callback, transport copy), so it may
    // outlive this object and main(). Nothing leaves it: a transport that throws counts
    // as a failed send, so the callback still runs exactly once.
    auto work = [transport = request, url = Url(), body = std::move(body), onDone]() noexcept {
        bool ok = false;
        try {
            ok = HttpClient::PostJson(transport, url, body, kTimeoutMs, kMaxReplyBytes).ok;
        } catch (...) {
        }
        try {
            if (onDone) onDone(ok);
        } catch (...) {
            // The callback's own failure has nobody left to tell.
        }
    };
    try {
        StartDetachedThread(std::move(work));
    } catch (...) {
        // Without a thread nothing was sent; say so, or the dialog would wait forever.
        if (onDone) onDone(false);
    }
}

} // namespace Core
