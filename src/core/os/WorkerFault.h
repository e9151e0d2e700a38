#pragma once
// What a worker thread caught at its top. A worker never lets an exception out of its
// thread (std::terminate would end the whole program, the timer request with it): it
// keeps the text here and the main thread shows it as a status line or a toast.
#include <mutex>
#include <optional>
#include <string>

namespace Core {

// The text of the exception being handled: what() of a std::exception, a fixed text for
// anything else. Call it only inside a catch block. Never throws (an empty text when even
// that string cannot be made).
std::string CurrentExceptionText() noexcept;
// "<context>: <exception text>", under the same rules.
std::string CurrentExceptionText(const char* context) noexcept;

class WorkerFault {
public:
    // Any thread, inside a catch block: keeps "<context>: <exception text>", replacing a
    // text not yet taken. Never throws, so a catch-all that calls it cannot rethrow.
    void RecordCurrentException(const char* context) noexcept;
    // The same for a failure that is not an exception.
    void Record(const char* context, const std::string& detail) noexcept;
    // Main thread: the text recorded since the last call, if any.
    std::optional<std::string> TakeNew();

private:
    std::mutex mutex; // held for one assignment or one move
    std::optional<std::string> pending;
};

} // namespace Core
