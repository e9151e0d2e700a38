#pragma once
// A blocking job on a thread of its own, its result handed over through a future. Unlike
// std::async's, this future never waits when it is dropped: an owner that goes away (the
// application at exit) is not held by a job that may block for many seconds, such as a
// request to a silent server or a consent prompt nobody answers. The thread owns the job
// and the promise outright and touches nothing else, so it may outlive its starter and
// main(); the process ends it at exit.
#include "core/os/DetachedThread.h"
#include "core/os/WorkerFault.h"

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

namespace Core {

namespace Detail {

template <class T>
void SetFailure(std::promise<T>& promise, const std::function<T(const std::string&)>& failed,
                const std::string& text) noexcept {
    try {
        promise.set_value(failed(text));
    } catch (...) {
        try {
            promise.set_exception(std::current_exception());
        } catch (...) {
            // Already satisfied: nothing is left to report.
        }
    }
}

} // namespace Detail

// Every failure becomes a value made by failed(text): an exception thrown by job (its
// text), or a thread that could not be started ("could not start: " and the system's
// text; the future is then ready at once). failed runs on the job's thread or here.
template <class T>
std::future<T> StartDetached(std::function<T()> job, std::function<T(const std::string&)> failed) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> future = promise->get_future();
    try {
        StartDetachedThread([promise, job = std::move(job), failed]() noexcept {
            try {
                promise->set_value(job());
            } catch (...) {
                Detail::SetFailure(*promise, failed, CurrentExceptionText());
            }
        });
    } catch (...) {
        Detail::SetFailure(*promise, failed, CurrentExceptionText("could not start"));
    }
    return future;
}

} // namespace Core
