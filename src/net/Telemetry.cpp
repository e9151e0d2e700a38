#include "net/Telemetry.h"

#include "core/os/DetachedThread.h"
#include "core/text/TextConvert.h"
#include "net/Endpoints.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace Core {

// The sends on their way, by endpoint and event name, each with the newest body of its
// kind that waits for it. Shared with the senders, which may outlive the Telemetry.
struct SendLanes {
    std::mutex lock;
    std::map<std::string, std::optional<std::string>> busy;
};

namespace {

// Compact, keys in ascending byte order. Invalid UTF-8 in a caller's text is replaced
// rather than thrown: an exception here would escape into the user-interface thread or
// the game monitor's worker.
std::string Serialize(const nlohmann::json& body) {
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The thread owns its URL, body, transport copy, lanes and fault record outright and
// touches nothing else, so it may outlive this object and main() (detached senders still
// run during exit). Nothing leaves it: an exception would end the whole program. After its
// send it takes the body that waited in its lane, if any, and sends that too.
void StartSender(const HttpRequestFn& request, const std::shared_ptr<WorkerFault>& faults,
                 const std::shared_ptr<SendLanes>& lanes, std::string lane, std::wstring url, std::string body) {
    {
        const std::lock_guard<std::mutex> hold(lanes->lock);
        const auto [slot, free] = lanes->busy.try_emplace(lane);
        if (!free) {
            slot->second = std::move(body); // replaces an older one that waited
            return;
        }
    }
    try {
        StartDetachedThread([request, faults, lanes, lane, url = std::move(url), body = std::move(body)]() noexcept {
            std::string next = body;
            for (;;) {
                try {
                    HttpClient::PostJson(request, url, next, Telemetry::kTimeoutMs, Telemetry::kMaxReplyBytes);
                } catch (...) {
                    faults->RecordCurrentException("A usage event failed");
                }
                const std::lock_guard<std::mutex> hold(lanes->lock);
                const auto slot = lanes->busy.find(lane);
                if (!slot->second) {
                    lanes->busy.erase(slot);
                    return;
                }
                next = std::move(*slot->second);
                slot->second.reset();
            }
        });
    } catch (...) {
        // No thread to be had: the event is lost, and the main thread hears of it.
        {
            const std::lock_guard<std::mutex> hold(lanes->lock);
            lanes->busy.erase(lane);
        }
        faults->RecordCurrentException("A usage event could not be sent");
    }
}

} // namespace

Telemetry::Telemetry(std::string measurementId_, std::string apiSecret_, std::string clientId_,
                     std::string appVersion_, std::string os_, HttpRequestFn request_)
    : lanes(std::make_shared<SendLanes>()), measurementId(std::move(measurementId_)), apiSecret(std::move(apiSecret_)), clientId(std::move(clientId_)),
      appVersion(std::move(appVersion_)), os(std::move(os_)), request(std::move(request_)) {}

std::wstring Telemetry::AnalyticsUrl() const {
    return Utf8ToWide(std::string(Endpoints::kAnalyticsUrl) + "/mp/collect?measurement_id=" + measurementId +
                      "&api_secret=" + apiSecret);
}

std::wstring Telemetry::VendorUrl() {
    return Utf8ToWide(std::string(Endpoints::kApiUrl) + "/telemetry");
}

void Telemetry::TrackEvent(const std::string& name, const nlohmann::json& params) const {
    if (!enabled.load(std::memory_order_relaxed) || name.empty() || clientId.empty()) return;

    nlohmann::json analytics;
    analytics["client_id"] = clientId;
    nlohmann::json event;
    event["name"] = name;
    event["params"] = params;
    analytics["events"] = nlohmann::json::array();
    analytics["events"].push_back(std::move(event));
    StartSender(request, faults, lanes, "analytics " + name, AnalyticsUrl(), Serialize(analytics));

    nlohmann::json vendor;
    vendor["anonId"] = clientId;
    vendor["app"] = "quorvane";
    vendor["appVersion"] = appVersion;
    vendor["event"] = name;
    vendor["os"] = os;
    vendor["params"] = params;
    StartSender(request, faults, lanes, "vendor " + name, VendorUrl(), Serialize(vendor));
}

} // namespace Core
