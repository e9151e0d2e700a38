#pragma once
// Runs a function on a thread of its own on which the kernel refuses to start any further
// thread: what std::thread and std::async meet on a system that has run out of threads
// (they throw std::system_error). The rest of the test process is untouched. Natively only
// (a seccomp filter that fails clone and clone3 with EAGAIN on that one thread).
#include <functional>

namespace TestNet {

// False when the filter could not be installed (body is then not run).
bool RunWithThreadsRefused(const std::function<void()>& body);

} // namespace TestNet
