#pragma once
// A thread nobody joins. Every thread of the program that is let go goes through here, not
// through std::thread::detach: on Windows the C++ library's threads come from winpthreads,
// whose detached threads release their bookkeeping while still writing to it, so a thread
// started at that moment may begin with its argument overwritten (a null start state, and
// the process dies). Here the thread comes straight from the C runtime on Windows, and
// from std::thread elsewhere.
#include <functional>

namespace Core {

// Runs work on a new thread of its own that ends with it. work must not throw (the
// thread ends the process if it does, as std::thread would). Throws std::system_error
// when no thread can be started; work is then not run.
void StartDetachedThread(std::function<void()> work);

} // namespace Core
