#pragma once
// State of the feedback dialog the Settings page opens, held by the shell. Everything here
// is the main thread's, except the feedback send state, which the feedback sender's thread
// writes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Ui {

// What the feedback sender's completion callback reports. The callback holds its own
// reference: a send still in flight when the program has gone writes here, never into freed
// memory.
struct FeedbackSendState {
    std::atomic<std::int32_t> feedbackSending{0}; // 1 while a send is in flight
    std::atomic<std::int32_t> feedbackResult{0};  // 0 nothing to report, 1 sent, -1 failed
};

struct SettingsState {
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

    // A seam, empty in the program: what opens a web address (default: the shell).
    std::function<void(const std::string&)> openAddress;
};

} // namespace Ui
