// Every settings write of the controller saves config.json once, and afterwards the file
// holds exactly what the record holds: every key, with the record's value. Saves are
// counted by the kernel: each one writes a temporary file beside its target and renames it
// over the target (AtomicFile.h), which inotify reports as IN_CREATE and IN_MOVED_TO events
// in the program's folder, queued inside those calls themselves, so every save that has
// returned has already been reported.
#include "ControllerTestSupport.h"
#include "MonitorSpy.h"

#include "core/config/AutoStart.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// The files renamed into one folder (a save's last step), in the order the kernel saw them.
class FolderReplacements {
public:
    explicit FolderReplacements(const std::filesystem::path& folder)
        : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The creations are watched too although only the renames are kept: the kernel
        // merges an event into an identical one still unread just before it, and the
        // temporary's creation keeps two renames of the same file apart.
        if (fd >= 0) watch = inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderReplacements() {
        if (fd >= 0) close(fd);
    }
    FolderReplacements(const FolderReplacements&) = delete;
    FolderReplacements& operator=(const FolderReplacements&) = delete;

    bool Watching() const { return fd >= 0 && watch >= 0; }

    // The names replaced since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = read(fd, buffer, sizeof buffer);
            if (length <= 0) break; // nothing more queued
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_Q_OVERFLOW) != 0) names.emplace_back("(events lost)");
                else if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0) names.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fd = -1;
    int watch = -1;
};

// Every key of config.json with the record's value for it.
nlohmann::json Keys(const Core::AppConfig& r) {
    return {
        {"autoMode_enabled", r.autoMode_enabled},
        {"autoMode_idleResMs", r.autoMode_idleResMs},
        {"autoMode_gameResMs", r.autoMode_gameResMs},
        {"autoMode_windowFocusMode", r.autoMode_windowFocusMode},
        {"ui_startMinimized", r.ui_startMinimized},
        {"ui_minimizeToTray", r.ui_minimizeToTray},
        {"ui_showInTaskbar", r.ui_showInTaskbar},
        {"ui_windowX", r.ui_windowX},
        {"ui_windowY", r.ui_windowY},
        {"autoStart", r.autoStart},
        {"lastResolutionMs", r.lastResolutionMs},
        {"benchmarkRunning", r.benchmarkRunning},
        {"telemetry_enabled", r.telemetry_enabled},
        {"checkUpdatesOnStartup", r.checkUpdatesOnStartup},
        {"telemetry_client_id", r.telemetry_client_id},
        {"power_releaseOnBattery", r.power_releaseOnBattery},
        {"sweep_fromMs", r.sweep_fromMs},
        {"sweep_toMs", r.sweep_toMs},
        {"sweep_stepMs", r.sweep_stepMs},
        {"sweep_settleMs", r.sweep_settleMs},
        {"sweep_samples", r.sweep_samples},
    };
}

struct SettingsWriteCase {
    const char* name;
    std::function<void(Controller&)> arrange; // the state before the write; may be empty
    std::function<void(Controller&)> write;
    std::function<bool(const Core::AppConfig&)> written; // the record holds the new value
};

void PrintTo(const SettingsWriteCase& c, std::ostream* out) { *out << c.name; }

// Gaming Mode as an earlier run left it: switched on, its monitor running.
void DetectionRunning(Controller& c) {
    ControllerAccess::Config(c).autoMode_enabled = true;
    ControllerTest::MonitorSpy().Attach(c);
    ControllerAccess::Monitor(c)->Start();
}

// A benchmark to start (the fixture's program has none).
void WithBenchmark(Controller& c) { ControllerAccess::Benchmark(c) = std::make_unique<Core::SleepBenchmark>(); }

// Each write changes its setting away from the default, so a save that missed it shows.
using Record = Core::AppConfig;
const SettingsWriteCase kCases[] = {
    {"GameDetectionOn", [](Controller& c) { ControllerTest::MonitorSpy().Attach(c); },
     [](Controller& c) { c.SetGameDetection(true); },
     [](const Record& r) { return r.autoMode_enabled; }},
    // Off also stops the monitor and sets the idle resolution, none of which saves again.
    {"GameDetectionOff", DetectionRunning,
     [](Controller& c) { c.SetGameDetection(false); },
     [](const Record& r) { return !r.autoMode_enabled; }},
    {"FullScreenFallback", {},
     [](Controller& c) { c.SetFullScreenFallback(true); },
     [](const Record& r) { return r.autoMode_windowFocusMode; }},
    {"IdleResolution", {},
     [](Controller& c) { c.SetIdleResolution(2.5); },
     [](const Record& r) { return r.autoMode_idleResMs == 2.5; }},
    {"GameResolution", {},
     [](Controller& c) { c.SetGameResolution(0.75); },
     [](const Record& r) { return r.autoMode_gameResMs == 0.75; }},
    {"LaunchWithWindows", {},
     [](Controller& c) { c.SetLaunchWithWindows(true); },
     [](const Record& r) { return r.autoStart; }},
    {"StartMinimized", {},
     [](Controller& c) { c.SetStartMinimized(true); },
     [](const Record& r) { return r.ui_startMinimized; }},
    {"MinimizeToTray", {},
     [](Controller& c) { c.SetMinimizeToTray(false); },
     [](const Record& r) { return !r.ui_minimizeToTray; }},
    {"TelemetryEnabled", {},
     [](Controller& c) { c.SetTelemetryEnabled(false); },
     [](const Record& r) { return !r.telemetry_enabled; }},
    {"CheckUpdatesOnStartup", {},
     [](Controller& c) { c.SetCheckUpdatesOnStartup(false); },
     [](const Record& r) { return !r.checkUpdatesOnStartup; }},
    {"ReleaseOnBattery", [](Controller& c) { c.SetPowerSource([] { return Core::PowerState::Mains; }); },
     [](Controller& c) { c.SetReleaseOnBattery(true); },
     [](const Record& r) { return r.power_releaseOnBattery; }},
    {"SweepPlan", {},
     [](Controller& c) { c.SetSweepPlan(0.6, 0.9, 0.05, 400); },
     [](const Record& r) {
         return r.sweep_fromMs == 0.6 && r.sweep_toMs == 0.9 && r.sweep_stepMs == 0.05 &&
                r.sweep_samples == 400;
     }},
    {"BenchmarkRunning", WithBenchmark,
     [](Controller& c) { c.SetBenchmarkRunning(true); },
     [](const Record& r) { return r.benchmarkRunning; }},
};

class SettingsWrite : public ControllerTest::ControllerFixture, public ::testing::WithParamInterface<SettingsWriteCase> {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        launchRegistered = Core::AutoStart::IsEnabled();
    }
    // The start-up registration lives in the process natively: leave it as it was found.
    void TearDown() override { Core::AutoStart::SetEnabled(launchRegistered); }

    bool launchRegistered = false;
};

TEST_P(SettingsWrite, SavesTheFileOnceAndTheFileHoldsTheRecord) {
    const SettingsWriteCase& c = GetParam();
    if (c.arrange) c.arrange(controller);
    ASSERT_TRUE(ConfigFile().empty()) << "saved before the write";
    FolderReplacements replaced(folder.Path());
    ASSERT_TRUE(replaced.Watching());

    c.write(controller);

    EXPECT_EQ(replaced.Take(), std::vector<std::string>{"config.json"})
        << "config.json saved once, and no other file written";
    const Core::AppConfig& record = controller.Settings();
    EXPECT_TRUE(c.written(record)) << Keys(record).dump();
    // The file holds every key, each with the record's value, and the program reads it
    // back as the record.
    EXPECT_EQ(nlohmann::json::parse(ConfigFile(), nullptr, false), Keys(record));
    Core::AppConfig fromFile;
    fromFile.LoadFrom(folder.Folder());
    EXPECT_EQ(Keys(fromFile), Keys(record));
}

INSTANTIATE_TEST_SUITE_P(EachWrite, SettingsWrite, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SettingsWriteCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
