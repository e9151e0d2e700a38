/*
 * The POSIX side of the probe: it writes to file descriptor 1, spawns the helper with its standard
 * output on a pipe and collects that output while it waits. It also finds the running executable
 * through /proc/self/exe. RunProbeProcess polls the pipe, reaps the child and applies cancel and
 * time-out in one loop, with DrainPipe and ExitCodeOf as helpers.
 */
#include "core/effect/SleepProbe.h"

#include "core/text/TextConvert.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <vector>

extern char** environ;

namespace Core {
namespace {

constexpr std::size_t kMaxOutput = 64 * 1024;
constexpr int kPollMs = 20;

// Keeps reading past the 64 KiB cap and discards the extra bytes so the child never blocks on a
// full pipe. At 65000 bytes, a 4096-byte read appends 536.
void DrainPipe(int fd, std::string& output) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return; // EAGAIN (nothing yet), end of file, or an error
        const auto n = static_cast<std::size_t>(got);
        if (output.size() < kMaxOutput)
            output.append(buffer, n < kMaxOutput - output.size() ? n : kMaxOutput - output.size());
    }
}

// Follows the shell convention of 128 plus the signal: a SIGKILL (9) gives 137. Any other status
// gives 1.
std::uint32_t ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return 1;
}

} // namespace

bool WriteStandardOutput(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a write of 0 bytes counts as failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ProcessRun RunProbeProcess(const std::wstring& exePath, const std::wstring& arguments,
                           std::uint32_t timeoutMs, const CancelCheck& cancelled) {
    ProcessRun run;
    // The path stays one word; the arguments are split on whitespace, without quoting.
    std::vector<std::string> words{WideToUtf8(exePath)};
    std::istringstream split(WideToUtf8(arguments));
    for (std::string word; split >> word;)
        words.push_back(word);
    // Built only after words is complete, so the data() pointers stay valid.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec on both ends; the child gets the write end only through dup2.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO); // dup2 clears close-on-exec
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed, so the read end reaches end of file once the child exits.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    run.started = true;
    // Non-blocking, so DrainPipe stops on EAGAIN instead of waiting.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);

    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        pollfd readable{fds[0], POLLIN, 0};
        // Bounds each pass to about 20 ms whether or not data came; the result is not needed.
        poll(&readable, 1, kPollMs);
        DrainPipe(fds[0], run.output);
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        // Cancel is checked before the time-out; either one kills the child and then reaps it with
        // a blocking wait.
        if (cancelled && cancelled()) {
            run.cancelled = true;
        } else if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs)) {
            run.timedOut = true;
        }
        if (run.cancelled || run.timedOut) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    // Collects bytes written just before the child exited.
    DrainPipe(fds[0], run.output);
    close(fds[0]);
    run.exitCode = ExitCodeOf(status);
    return run;
}

std::wstring CurrentExecutablePath() {
    std::vector<char> buffer(4096);
    // readlink adds no terminator, so length bounds the string.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    return Utf8ToWide(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

} // namespace Core
