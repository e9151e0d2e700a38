/*
 * Finds the per-user settings folder from the XDG_CONFIG_HOME and HOME environment variables,
 * creates its last level, joins names with '/', and makes client ids from std::random_device.
 * Paths stay wide strings and are converted to UTF-8 only at the system calls.
 */
#include "core/config/AppData.h"
#include "core/text/TextConvert.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/stat.h>

namespace Core {
namespace {

// An unset variable and an empty one both come back as an empty string, so the callers treat them
// alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::wstring GetAppDataDirectory() {
    std::string base = Environment("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = Environment("HOME");
        // With neither variable set, the folder is the current directory, with no "/Quorvane"
        // appended.
        if (home.empty()) return L".";
        base = home + "/.config";
    }
    return Utf8ToWide(base) + L"/Quorvane";
}

bool CreateAppDataDirectory(const std::wstring& folder) {
    // mkdir on a path that already exists fails with EEXIST, which counts as success; a missing
    // parent gives ENOENT and false.
    return ::mkdir(WideToUtf8(folder).c_str(), 0777) == 0 || errno == EEXIST;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& fileName) {
    return folder + L"/" + fileName;
}

std::string GenerateClientId() {
    std::random_device device;
    unsigned char bytes[16];
    // Four 32-bit draws fill the 16 bytes at i = 0, 4, 8, 12, and each word is stored low byte
    // first.
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        const std::uint32_t word = device();
        for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    // Mark it as a random (version 4, RFC 4122 variant) GUID, as CoCreateGuid's are.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    // Sixteen bytes as 32 upper-case hex digits plus four dashes make 36 characters, and text
    // holds 37 to leave room for the terminating null.
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

} // namespace Core
