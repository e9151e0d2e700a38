#include "support/ChildProcess.h"

#include <thread>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestNet {

namespace {

std::string OwnDirectory() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string own(path, n > 0 ? static_cast<size_t>(n) : 0);
    return own.substr(0, own.rfind('/') + 1);
}

int Decode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::optional<int> RunHelper(const std::string& name, const std::vector<std::string>& args,
                             std::chrono::milliseconds timeout) {
    const std::string path = OwnDirectory() + name;
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 127;
    // No wait-with-time-out for a child exists here: look every few milliseconds until
    // the bound (only the bound is a limit; a quick exit ends the wait at once).
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return Decode(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
}

} // namespace TestNet
