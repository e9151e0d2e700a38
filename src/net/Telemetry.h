#pragma once
// Anonymous usage events, fire and forget: each event goes to the analytics collection
// endpoint and to the vendor's telemetry endpoint on detached threads. No retry; the
// caller never learns the outcome. One send at a time per endpoint and kind of event: an
// event raised while the last of its kind is still on its way is sent after it, and of
// several such events only the newest (a script's burst of commands costs two sends per
// endpoint, not two hundred threads).
#include "core/os/WorkerFault.h"
#include "net/HttpClient.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace Core {

struct SendLanes;

class Telemetry {
public:
    // Takes the strings by value and keeps them. request is the transport seam.
    Telemetry(std::string measurementId, std::string apiSecret, std::string clientId, std::string appVersion,
              std::string os, HttpRequestFn request = HttpClient::Request);

    // Returns at once. params is a JSON object, or null for events without parameters.
    // Does nothing while disabled, for an empty name or without a client id. Callable from
    // any thread (the user-interface thread and the game monitor's worker).
    void TrackEvent(const std::string& name, const nlohmann::json& params) const;

    // "Send anonymous usage statistics"; true after construction. Written by the
    // user-interface thread, read by TrackEvent on any thread: no ordering needed.
    std::atomic<bool> enabled{true};

    // https://<analytics host>/mp/collect?measurement_id=...&api_secret=... (values unescaped).
    std::wstring AnalyticsUrl() const;
    // https://<vendor API host>/telemetry
    static std::wstring VendorUrl();

    // Main thread: a send that threw or could not get a thread, since the last call. An
    // answer that never comes or a refusal is not a fault: events are fire and forget.
    std::optional<std::string> TakeFault() const { return faults->TakeNew(); }

    static constexpr int32_t kTimeoutMs = 5000;
    // Only the status of an answer matters; its body is read up to this, and no further.
    static constexpr size_t kMaxReplyBytes = 1024;

private:
    // Shared with the senders, which may still run after this object is gone.
    const std::shared_ptr<WorkerFault> faults = std::make_shared<WorkerFault>();
    const std::shared_ptr<SendLanes> lanes;
    const std::string measurementId;
    const std::string apiSecret;
    const std::string clientId;
    const std::string appVersion;
    const std::string os;
    const HttpRequestFn request;
};

} // namespace Core
