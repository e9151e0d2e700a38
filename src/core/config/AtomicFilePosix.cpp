/*
 * Implements whole-file reads and crash-safe writes on POSIX with raw file descriptors.
 * ReadFileBytes opens the file, and ReadOpenFile streams it in 16 KiB pieces under a size cap.
 * WriteFileAtomic creates an exclusive temporary beside the target, writes and fsyncs it, renames
 * it over the target, then fsyncs the folder; MoveFileReplacing uses the same rename-and-sync
 * steps. RemoveLeftoverTemporaries scans the folder with IsLeftoverTemporary. ProblemOf turns
 * errno into a FileProblem, and every failure comes back as a FileResult naming its step.
 */
#include "core/config/AtomicFile.h"
#include "core/text/TextConvert.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Native binding: paths are UTF-8 byte strings; wide paths arrive as UTF-32.
namespace Core {
namespace {

// Any code not listed here, EINTR included, becomes Other. No code maps to Busy on this platform.
FileProblem ProblemOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileProblem::NotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return FileProblem::Denied;
    case ENOSPC:
    case EDQUOT:
        return FileProblem::DiskFull;
    default:
        return FileProblem::Other;
    }
}

FileResult Failure(const char* step, int error) {
    FileResult r;
    r.step = step;
    r.systemError = static_cast<unsigned long>(error);
    r.problem = ProblemOf(error);
    return r;
}

FileResult Success() {
    FileResult r;
    r.ok = true;
    return r;
}

// "/a/b.json" gives "/a", "/b.json" gives "/", and a bare "b.json" gives ".".
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// write may accept fewer bytes than asked, so the loop writes the rest in further calls. An
// interrupted call is retried; any other error returns false with errno still set.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure only weakens durability, never the content.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

FileResult ReadOpenFile(int fd, std::string& data, std::uint64_t maxBytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Failure("size", errno);
    // A directory opens read-only without error, so it is rejected here as Denied through EISDIR.
    if (S_ISDIR(info.st_mode))
        return Failure("read", EISDIR);
    // st_size is checked before reading, so an oversized file is refused unread; the running total
    // is checked again inside the loop.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        FileResult r = Failure("size", EFBIG);
        r.problem = FileProblem::TooLarge;
        return r;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A zero-length read means end of file, so an empty file succeeds with empty data.
        if (n == 0)
            return Success();
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failure("read", errno);
        }
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > maxBytes) { // it grew while being read
            FileResult r = Failure("size", EFBIG);
            r.problem = FileProblem::TooLarge;
            return r;
        }
    }
}

} // namespace

FileResult ReadFileBytes(const std::wstring& path, std::string& bytes, std::uint64_t maxBytes) {
    // The output is cleared before anything else, so every failure leaves it empty. Data goes into
    // a local string and is moved in only on success.
    bytes.clear();
    const std::string narrow = WideToUtf8(path);
    const int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Failure("open", errno);
    std::string data;
    const FileResult result = ReadOpenFile(fd, data, maxBytes);
    ::close(fd);
    if (result.ok)
        bytes = std::move(data);
    return result;
}

FileResult WriteFileAtomic(const std::wstring& path, std::string_view bytes, unsigned /*waitMs*/) {
    // The counter is shared by every call in the process, so concurrent saves draw different
    // attempt numbers.
    static std::atomic<unsigned> counter{0};
    const std::string target = WideToUtf8(path);

    // A unique name per attempt: two saves never share a temporary file, and a file
    // left behind by a crashed run is skipped rather than reused.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = WideToUtf8(TemporaryNameFor(path, static_cast<unsigned long>(::getpid()), ++counter));
        // With O_EXCL, open fails with EEXIST when the name is taken. Only that error leads to
        // another name, for up to 100 tries; any other error ends the loop.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Failure("open", errno);

    FileResult result = Success();
    if (!WriteAll(fd, bytes))
        result = Failure("write", errno);
    else if (::fsync(fd) != 0)
        result = Failure("flush", errno);
    // close can report a delayed write error. It counts only when nothing failed before it.
    if (::close(fd) != 0 && result.ok)
        result = Failure("write", errno);
    // The rename runs only after the data is flushed, so the target holds either the old file or
    // the complete new one.
    if (result.ok && ::rename(temp.c_str(), target.c_str()) != 0)
        result = Failure("replace", errno);
    // On any failure the temporary is unlinked, and the target is left as it was.
    if (!result.ok) {
        ::unlink(temp.c_str());
        return result;
    }
    // The folder sync's outcome is ignored, so a successful rename always reports success.
    SyncFolder(FolderOf(target));
    return Success();
}

FileResult MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
    const std::string target = WideToUtf8(to);
    if (::rename(WideToUtf8(from).c_str(), target.c_str()) != 0)
        return Failure("replace", errno);
    SyncFolder(FolderOf(target));
    return Success();
}

int RemoveLeftoverTemporaries(const std::wstring& path) {
    const std::string target = WideToUtf8(path);
    const std::string folder = FolderOf(target);
    const auto slash = target.find_last_of('/');
    // Only the last path component is matched, against the entries of its folder.
    const std::wstring name = Utf8ToWide(slash == std::string::npos ? target : target.substr(slash + 1));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsLeftoverTemporary(name, Utf8ToWide(entry->d_name)))
            continue;
        // An entry that cannot be removed is skipped silently and is not counted.
        if (::unlink((folder + "/" + entry->d_name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace Core
