// The update manifest as any body of a successful answer: the check never throws or
// crashes, and its result is one of the documented outcomes.
#include "FuzzSupport.h"

#include "net/UpdateChecker.h"

#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // Whatever the request function is asked, it answers 200 with the body (generic, so
    // that it fits the seam's signature as that grows).
    const Core::UpdateChecker checker([&body](auto&&...) {
        Core::HttpResponse response;
        response.ok = true;
        response.statusCode = 200;
        response.body = body;
        return response;
    });
    const Core::UpdateCheckResult result = checker.CheckForUpdates("1.1.0", L"http://127.0.0.1/version.json");
    switch (result.status) {
    case Core::UpdateStatus::UpToDate:
    case Core::UpdateStatus::UpdateAvailable:
        Fuzz::Require(!result.latestVersion.empty() && result.error.empty(),
                      "a read manifest names its version");
        break;
    case Core::UpdateStatus::InvalidMetadata:
        Fuzz::Require(!result.error.empty(), "an unusable manifest says why");
        break;
    default:
        Fuzz::Require(false, "a delivered body is never a network error");
    }

    // The version comparison on its own, with the body as the candidate.
    try {
        const bool newer = Core::UpdateChecker::IsNewerVersion(body, "1.1.0");
        Fuzz::Require(!newer || body != "1.1.0", "a version is not newer than itself");
    } catch (const std::out_of_range&) {
        // Documented: a component beyond 32 bits.
    }
    return 0;
}
