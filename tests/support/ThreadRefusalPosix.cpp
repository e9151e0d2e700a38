#include "support/ThreadRefusal.h"

#include <cerrno>
#include <cstddef>
#include <thread>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace TestNet {

namespace {

// Installs, on the calling thread only (no TSYNC), a filter that answers clone and clone3
// with EAGAIN and lets every other call through. Threads this one would start inherit
// it, but none gets started.
bool RefuseNewThreads() {
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAGAIN & SECCOMP_RET_DATA)),
    };
    const sock_fprog filter{static_cast<unsigned short>(sizeof(program) / sizeof(program[0])), program};
    // Without privileges a filter needs no_new_privs, which is per thread as well.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace

bool RunWithThreadsRefused(const std::function<void()>& body) {
    bool installed = false;
    std::thread([&] {
        installed = RefuseNewThreads();
        if (installed) body();
    }).join();
    return installed;
}

} // namespace TestNet
