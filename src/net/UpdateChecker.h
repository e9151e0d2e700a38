#pragma once
// Asks the version manifest on the vendor's web site whether a newer release exists.
// CheckForUpdates blocks (it runs the request): the application calls it on a task of its
// own and polls the future.
#include "net/HttpClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Core {

enum class UpdateStatus : int32_t {
    UpToDate = 0,        // manifest read, its version is not newer
    UpdateAvailable = 1, // manifest read, its version is newer
    NetworkError = 2,    // request failed or the status was not 2xx
    InvalidMetadata = 3, // the body is not acceptable version metadata
};

struct UpdateCheckResult {
    UpdateStatus status = UpdateStatus::NetworkError;
    std::string currentVersion; // the running version handed to the check
    std::string latestVersion;  // the manifest's version, empty unless read
    std::string downloadUrl;    // empty when absent
    std::string releaseNotes;   // empty when absent
    std::string error;          // empty on success
};

class UpdateChecker {
public:
    explicit UpdateChecker(HttpRequestFn request = HttpClient::Request);

    // Never throws. currentVersion is UTF-8, manifestUrl normally ManifestUrl().
    UpdateCheckResult CheckForUpdates(const std::string& currentVersion, const std::wstring& manifestUrl) const;

    // Numeric, component by component; when either text is not purely numeric, newer
    // exactly when the texts differ. Throws std::out_of_range for a component beyond 32 bits.
    static bool IsNewerVersion(const std::string& candidate, const std::string& current);
    // "v1.2.3" -> {1, 2, 3}; empty when the text is not purely numeric.
    static std::vector<int32_t> ParseVersion(const std::string& text);

    // https://<vendor web site>/quorvane/version.json
    static std::wstring ManifestUrl();

    static constexpr int32_t kTimeoutMs = 5000;
    // The manifest is a few short fields; anything longer is not a manifest.
    static constexpr size_t kMaxManifestBytes = 8192;

private:
    HttpRequestFn request;
};

} // namespace Core
