// Saves that did not reach the disk. A save on the interface thread is tried once and
// never sleeps; the frame tries a failed one again each second (the change is in memory
// only meanwhile) and tells the user once, when the retry failed as well, so that a
// virus scanner holding the file for a moment raises no alarm.
#include "app/App.h"

namespace {

constexpr std::uint64_t kRetryMs = 1000;

struct StoreTitles {
    const char* notSaved;
    const char* notKept; // the rejected file could not be kept as .bad; saving went on
};

template <typename Store>
void Follow(App& app, const Store& store, SaveWatch& watch, const StoreTitles& titles, std::uint64_t nowMs) {
    const std::string note = store.TakeSaveNote();
    if (!note.empty())
        app.ShowToast(titles.notKept, note.c_str());
    if (store.SaveFailure().empty()) {
        watch = {};
        return;
    }
    if (watch.retryAtMs == 0)
        watch.retryAtMs = nowMs + kRetryMs;
    if (nowMs < watch.retryAtMs)
        return;
    store.Save();
    watch.retryAtMs = nowMs + kRetryMs;
    const std::string reason = store.SaveFailure();
    if (reason.empty()) {
        watch = {};
    } else if (!watch.reported) {
        app.ShowToast(titles.notSaved, reason.c_str());
        watch.reported = true;
    }
}

} // namespace

void App::CheckSaves(std::uint64_t nowMs) {
    if (config)
        Follow(*this, *config, configSaves, {"Settings not saved", "Old settings not kept"}, nowMs);
    if (profiles)
        Follow(*this, *profiles, profileSaves, {"Profiles not saved", "Old profiles not kept"}, nowMs);
}
