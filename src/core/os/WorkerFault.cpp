/*
 * Turns the exception being handled into text, and keeps the latest unreported fault text, which
 * worker threads record and the main thread takes under one mutex.
 */
#include "core/os/WorkerFault.h"

#include <exception>
#include <utility>

namespace Core {

std::string CurrentExceptionText() noexcept {
    try {
        // Rethrowing the active exception lets the catch clauses sort it by type; with no active
        // exception this calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        try {
            return e.what();
        } catch (...) {
        }
    } catch (...) {
        try {
            return "unknown error";
        } catch (...) {
        }
    }
    // Reached only when building either string threw.
    return {};
}

std::string CurrentExceptionText(const char* context) noexcept {
    try {
        return std::string(context) + ": " + CurrentExceptionText();
    } catch (...) {
        return {};
    }
}

void WorkerFault::RecordCurrentException(const char* context) noexcept {
    Record(context, CurrentExceptionText());
}

void WorkerFault::Record(const char* context, const std::string& detail) noexcept {
    try {
        // The text is built before locking, so the lock covers only the move; an empty detail
        // leaves the bare context.
        std::string text = detail.empty() ? std::string(context) : std::string(context) + ": " + detail;
        std::lock_guard lock(mutex);
        pending = std::move(text);
    } catch (...) {
        // Out of memory or a broken mutex: the report is lost, the worker still ends well.
    }
}

std::optional<std::string> WorkerFault::TakeNew() {
    std::lock_guard lock(mutex);
    // The exchange leaves nothing pending, so each report is handed out once.
    return std::exchange(pending, std::nullopt);
}

} // namespace Core
