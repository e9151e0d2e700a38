#pragma once
// Shared by the libFuzzer targets: a property that must hold for every input, and a
// scratch folder for the targets that go through real files.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace Fuzz {

// A broken property is a finding like a crash: libFuzzer keeps the input that caused it.
inline void Require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

constexpr const char* kScratchPrefix = "quorvane-fuzz-";

// Removes the scratch folders of fuzzing processes that are gone: libFuzzer ends a timed
// run with _Exit, so no exit handler of the process ever runs.
inline void RemoveStaleScratchFolders(const std::filesystem::path& base) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kScratchPrefix, 0) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + std::strlen(kScratchPrefix), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), error);
    }
}

// One folder per fuzzing process: in memory (/dev/shm) where there is such a file system,
// since every save flushes its file to the disk and on a real disk that caps the file
// targets at a few dozen runs a second; else the temporary folder.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        RemoveStaleScratchFolders(base);
        const auto path = base / (kScratchPrefix + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Replaces folder/name with exactly these bytes.
inline void WriteScratchFile(const std::filesystem::path& file, const unsigned char* data, std::size_t size) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    Require(out != nullptr, "the scratch file can be written");
    if (size > 0)
        std::fwrite(data, 1, size, out);
    std::fclose(out);
}

} // namespace Fuzz
