#include "core/config/AtomicFile.h"
#include "core/text/TextConvert.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Native binding: paths are UTF-8 byte strings; wide paths arrive as UTF-32.
namespace Core {
namespace {

FileResult Failure(const char* step, int error) {
    FileResult r;
    r.step = step;
    r.systemError = static_cast<unsigned long>(error);
    r.notFound = error == ENOENT || error == ENOTDIR;
    return r;
}

FileResult Success() {
    FileResult r;
    r.ok = true;
    return r;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure only weakens durability, never the content.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

FileResult ReadFileBytes(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    const std::string narrow = WideToUtf8(path);
    const int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure("open", errno);
    std::string data;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return Failure("read", error);
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    bytes = std::move(data);
    return Success();
}

FileResult WriteFileAtomic(const std::wstring& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    const std::string target = WideToUtf8(path);

    // A unique name per attempt: two saves never share a temporary file, and a file
    // left behind by a crashed run is skipped rather than reused.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Failure("open", errno);

    FileResult result = Success();
    if (!WriteAll(fd, bytes)) result = Failure("write", errno);
    else if (::fsync(fd) != 0) result = Failure("flush", errno);
    if (::close(fd) != 0 && result.ok) result = Failure("write", errno);
    if (result.ok && ::rename(temp.c_str(), target.c_str()) != 0) result = Failure("replace", errno);
    if (!result.ok) {
        ::unlink(temp.c_str());
        return result;
    }
    SyncFolder(FolderOf(target));
    return Success();
}

} // namespace Core
