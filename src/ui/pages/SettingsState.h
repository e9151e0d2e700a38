#pragma once
// State of the Settings page's update check and of the feedback dialog it opens, held by
// App. Everything here is the main thread's, except the feedback send state, which the
// feedback sender's thread writes.
#include "net/UpdateChecker.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace Ui {

// What the feedback sender's completion callback reports. The callback holds its own
// reference: a send still in flight when App is destroyed writes here, never into freed
// memory.
struct FeedbackSendState {
    std::atomic<std::int32_t> feedbackSending{0}; // 1 while a send is in flight
    std::atomic<std::int32_t> feedbackResult{0};  // 0 nothing to report, 1 sent, -1 failed
};

struct SettingsState {
    // Update check.
    bool updateChecking = false; // a check is running
    bool updateSilent = false;   // it was started silently: no toast for "up to date" or failures
    std::future<Core::UpdateCheckResult> updateFuture;
    std::string updateStatusText;  // UTF-8, shown beside the button
    std::string updateDownloadUrl; // an available update's web address; empty when none can be offered

    // Feedback dialog.
    bool feedbackOpen = false;
    // The DPI scale the dialog was last sized at (0: never): a change while it is open
    // sizes and centres it again.
    float feedbackScale = 0.0f;
    std::int32_t feedbackType = 1; // 0 bug, 1 feedback, 2 feature
    char feedbackMessage[2048] = {};
    char feedbackContact[256] = {};
    // Set when Send is pressed; the first success then empties the fields once, so that a
    // new message typed under the "sent" line is kept.
    bool feedbackClearOnSuccess = false;
    std::shared_ptr<FeedbackSendState> feedbackSend = std::make_shared<FeedbackSendState>();

    // Seams, empty in the program: the check run on the background task (default: the
    // manifest on the vendor's web site) and what opens a web address (default: the shell).
    std::function<Core::UpdateCheckResult()> checkForUpdates;
    std::function<void(const std::string&)> openAddress;
};

} // namespace Ui
