/*
 * Fetches the version manifest through the stored request function, parses its JSON into an
 * UpdateCheckResult and compares its version with the running one. CheckForUpdates calls
 * IsNewerVersion, which runs ParseVersion on both texts. ParseVersion can throw std::out_of_range,
 * and the manifest reads can throw; the try in CheckForUpdates turns all of these into
 * InvalidMetadata.
 */
#include "net/UpdateChecker.h"

#include "core/text/TextConvert.h"
#include "net/Endpoints.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <utility>

namespace Core {

UpdateChecker::UpdateChecker(HttpRequestFn request_) : request(std::move(request_)) {}

std::wstring UpdateChecker::ManifestUrl() {
    return Utf8ToWide(std::string(Endpoints::kWebSiteUrl) + "/quorvane/version.json");
}

UpdateCheckResult UpdateChecker::CheckForUpdates(const std::string& currentVersion,
                                                 const std::wstring& manifestUrl) const {
    UpdateCheckResult result;
    result.currentVersion = currentVersion;

    // A failed request or a non-2xx status gives ok false, and a reply longer than
    // kMaxManifestBytes is not read past that limit.
    const HttpResponse response = request(L"GET", manifestUrl, {}, nullptr, 0, kTimeoutMs, kMaxManifestBytes);
    if (!response.ok) {
        result.status = UpdateStatus::NetworkError;
        result.error = response.error.empty() ? "Update endpoint unavailable" : response.error;
        return result;
    }

    // Every failure below, from the parser, the typed reads or the version comparison,
    // means the manifest is unusable. Fields read before the failure keep their values.
    try {
        const nlohmann::json manifest = nlohmann::json::parse(response.body);
        // value() gives "" for an absent key but throws when the key holds a non-string or the
        // manifest is not an object; the catch below handles both.
        result.latestVersion = manifest.value("version", "");
        result.downloadUrl = manifest.value("downloadUrl", "");
        result.releaseNotes = manifest.value("releaseNotes", "");
        if (result.latestVersion.empty()) {
            result.status = UpdateStatus::InvalidMetadata;
            result.error = "Missing version field";
            return result;
        }
        // Example: "1.10" against "1.9" parses to {1, 10} and {1, 9}, so the status is
        // UpdateAvailable.
        result.status = IsNewerVersion(result.latestVersion, result.currentVersion) ? UpdateStatus::UpdateAvailable
                                                                                     : UpdateStatus::UpToDate;
    } catch (...) {
        result.status = UpdateStatus::InvalidMetadata;
        result.error = "Invalid update metadata format";
    }
    return result;
}

std::vector<int32_t> UpdateChecker::ParseVersion(const std::string& text) {
    std::string rest = text;
    // Only one leading 'v' or 'V' is dropped: "V2.0" gives {2, 0}.
    if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) rest.erase(0, 1);

    // Split the way a line reader with "." as delimiter does: a trailing "." gives no
    // empty last piece, an empty text gives no pieces at all.
    std::vector<int32_t> components;
    std::istringstream pieces(rest);
    std::string piece;
    while (std::getline(pieces, piece, '.')) {
        const bool numeric =
            !piece.empty() && std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; });
        // One bad piece empties the whole result: "1.2-beta" gives {}.
        if (!numeric) return {};
        // The piece is all digits, so stoi can fail only by overflow, as with "99999999999".
        components.push_back(static_cast<int32_t>(std::stoi(piece, nullptr, 10)));
    }
    return components;
}

bool UpdateChecker::IsNewerVersion(const std::string& candidate, const std::string& current) {
    std::vector<int32_t> a = ParseVersion(candidate);
    std::vector<int32_t> b = ParseVersion(current);
    // Example: "2.0-rc" against "2.0" counts as newer only because the texts differ.
    if (a.empty() || b.empty()) return candidate != current;
    // The shorter list is padded with zeros: "1.2" against "1.2.0" is equal, so not newer.
    const size_t length = std::max(a.size(), b.size());
    a.resize(length, 0);
    b.resize(length, 0);
    for (size_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) return a[i] > b[i];
    }
    return false;
}

} // namespace Core
