// The Settings page, clicked headless: the switches and their saved settings, the update
// check's results as the user sees them (status line, toast, usage event, Download), and
// the About block's link and feedback button.
#include "AppTestSupport.h"
#include "ClickDriver.h"

#include "core/AppVersion.h"
#include "core/config/AutoStart.h"
#include "net/Endpoints.h"
#include "support/FakeTransport.h"
#include "support/LocalTransport.h"
#include "support/TestHttpServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Core::UpdateCheckResult;
using Core::UpdateStatus;

// One usage event as the observer received it. senderEnabled is read from the telemetry sender at
// that moment, and it is false when no sender exists, so a test can tell whether the switch
// flipped before the event was handed over.
struct Event {
    std::string name;
    nlohmann::json params;
    bool senderEnabled; // the sender's switch when the event was handed over
};

// Holds a check until the test opens it; shared with the check's thread.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    // The flag is set under the lock before notifying, so a waiter that checks it cannot miss the
    // wakeup.
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Blocks the calling thread until Open has run. The predicate form returns at once if Open
    // came first, and it keeps waiting through spurious wakeups.
    void Wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
    }
};

// Builds a canned check result with the running version as current. latest and url default to
// empty, and an empty url means the page offers no Download button.
UpdateCheckResult Result(UpdateStatus status, std::string latest = {}, std::string url = {}) {
    UpdateCheckResult r;
    r.status = status;
    r.currentVersion = kAppVersion;
    r.latestVersion = std::move(latest);
    r.downloadUrl = std::move(url);
    return r;
}

// Opens the Settings page after one frame and records every usage event and every address the
// shell is asked to open. Tests assert on those two lists.
class SettingsPage : public AppTest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Core::AutoStart::SetEnabled(false); // the native registration is process-wide
        ASSERT_TRUE(InitImGui());
        // The observer reads the sender's switch when the event arrives, not later, which the
        // usage statistics test depends on.
        controller.SetEventObserver([this](const std::string& name, const nlohmann::json& params) {
            const auto& telemetry = TestAccess::Telemetry(controller);
            events.push_back({name, params, telemetry && telemetry->enabled.load()});
        });
        // Addresses are captured in opened, so Download and the website link can be checked by
        // what they pass to the shell.
        shell.SetOpenAddress([this](const std::string& address) { opened.push_back(address); });
        CurrentPage() = Ui::Page::Settings;
        driver.Frame();
    }
    // Turns the process-wide registration off again, so a test that enabled it leaves nothing
    // behind for the next test.
    void TearDown() override { Core::AutoStart::SetEnabled(false); }

    // Parses the file on disk, so asserts check what was written rather than the in-memory config.
    nlohmann::json SavedConfig() const { return nlohmann::json::parse(ConfigFile()); }

    // Polls as the frames do until the running check has been taken.
    void FinishCheck() {
        // The 30-second deadline stops a hung check from blocking the suite. Each poll is what
        // lets the controller take a finished result, so the loop polls every millisecond.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (controller.UpdateCheck().checking && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            controller.PollUpdateCheck();
        }
        ASSERT_FALSE(controller.UpdateCheck().checking) << "the check never finished";
        // One more frame, so the page draws the new status, toast and Download button before the
        // test looks for them.
        driver.Frame();
    }

    // The lambda captures its own copy of the result, so the caller's result may go out of scope
    // once the check has started.
    void RunCheck(bool silent, const UpdateCheckResult& result) {
        controller.SetUpdateCheck([result] { return result; });
        controller.StartUpdateCheck(silent);
        FinishCheck();
    }

    AppTest::ClickDriver driver{app};
    std::vector<Event> events;
    std::vector<std::string> opened;
};

// Table-driven test. A silent check still sets the status and sends its event, and it still toasts
// an available update, but it shows no toast for up to date or failed checks. The last case casts
// a plain integer to a status and expects the network-failure wording, toast and event.
TEST_F(SettingsPage, EveryCheckResultBecomesStatusToastAndEvent) {
    using json = nlohmann::json;
    const struct {
        UpdateCheckResult result;
        bool silent;
        const char* status;
        const char* toastTitle; // "" for no toast
        const char* toastMessage;
        const char* event;
        json params;
    } cases[] = {
        {Result(UpdateStatus::UpdateAvailable, "1.2.0", "https://example.com/q.zip"), false,
         "Update available: v1.2.0", "Update available", "1.2.0", "update_available", {{"latest_version", "1.2.0"}}},
        {Result(UpdateStatus::UpdateAvailable, "1.2.0", "https://example.com/q.zip"), true,
         "Update available: v1.2.0", "Update available", "1.2.0", "update_available", {{"latest_version", "1.2.0"}}},
        // The manifest's own "v" is not doubled on screen; toast and event carry its text.
        {Result(UpdateStatus::UpdateAvailable, "v2.0"), false, "Update available: v2.0", "Update available", "v2.0",
         "update_available", {{"latest_version", "v2.0"}}},
        {Result(UpdateStatus::UpToDate, "1.1.0"), false, "You are up to date", "No updates found", "1.1.0",
         "update_check_up_to_date", nullptr},
        {Result(UpdateStatus::UpToDate, "1.1.0"), true, "You are up to date", "", "", "update_check_up_to_date",
         nullptr},
        {Result(UpdateStatus::NetworkError), false, "Update check failed (network)", "Update check failed",
         "Could not reach update server", "update_check_error", {{"type", "network"}}},
        {Result(UpdateStatus::NetworkError), true, "Update check failed (network)", "", "", "update_check_error",
         {{"type", "network"}}},
        {Result(UpdateStatus::InvalidMetadata), false, "Update check failed (invalid metadata)",
         "Update check failed", "Invalid server response", "update_check_error", {{"type", "parse"}}},
        {Result(UpdateStatus::InvalidMetadata), true, "Update check failed (invalid metadata)", "", "",
         "update_check_error", {{"type", "parse"}}},
        {Result(static_cast<UpdateStatus>(7)), false, "Update check failed (network)", "Update check failed",
         "Could not reach update server", "update_check_error", {{"type", "network"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status + std::string(c.silent ? " (silent)" : ""));
        // Cleared each round, because a case that expects no toast would otherwise see the toast
        // left by the previous case.
        ToastSlot().title.clear();
        ToastSlot().message.clear();
        events.clear();

        controller.SetUpdateCheck([r = c.result] { return r; });
        controller.StartUpdateCheck(c.silent);
        // Read straight after starting and before any poll, while the check is still pending.
        EXPECT_EQ(controller.UpdateCheck().statusText, "Checking...");
        EXPECT_TRUE(controller.UpdateCheck().downloadUrl.empty())
            << "a new check withdraws the last download";
        FinishCheck();

        EXPECT_EQ(controller.UpdateCheck().statusText, c.status);
        EXPECT_EQ(ToastTitle(), c.toastTitle);
        EXPECT_EQ(ToastMessage(), c.toastMessage);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.event);
        EXPECT_EQ(events[0].params, c.params);
        // Download appears only for an available update with a non-empty address. The v2.0 case
        // has no url, so it shows no button even though an update is reported.
        EXPECT_EQ(driver.Has("Download"), c.result.status == UpdateStatus::UpdateAvailable &&
                                              !c.result.downloadUrl.empty());
        // The status line is drawn for every outcome.
        EXPECT_TRUE(driver.Has("##update_status"));
    }
}

// The check blocks on the gate, so the second press lands while the first check is still running.
// started counts how often the check function itself ran.
TEST_F(SettingsPage, PressingCheckTwiceStartsOneCheckAndReportsBothPresses) {
    const auto gate = std::make_shared<Gate>();
    const auto started = std::make_shared<std::atomic<int>>(0);
    controller.SetUpdateCheck([gate, started] {
        ++*started;
        gate->Wait();
        return Result(UpdateStatus::UpToDate, "1.1.0");
    });
    // Opens the gate when the test exits by any route, including a failed ASSERT, so the check
    // thread is not left waiting.
    struct OpenAtExit {
        std::shared_ptr<Gate> gate;
        ~OpenAtExit() { gate->Open(); }
    } release{gate};

    driver.Click("Check for updates");
    ASSERT_TRUE(controller.UpdateCheck().checking);
    EXPECT_EQ(controller.UpdateCheck().statusText, "Checking...");
    driver.Click("Check for updates"); // now labelled "Checking..."
    // A poll while the gate is shut must leave the check running, because no result is ready yet.
    controller.PollUpdateCheck();
    EXPECT_TRUE(controller.UpdateCheck().checking);

    gate->Open();
    FinishCheck();
    EXPECT_EQ(started->load(), 1);
    // Both presses are reported as update_check_manual with no params, but only one check ran. Its
    // single result event follows them, giving three events in order.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "update_check_manual");
    EXPECT_TRUE(events[0].params.is_null());
    EXPECT_EQ(events[1].name, "update_check_manual");
    EXPECT_EQ(events[2].name, "update_check_up_to_date");
    EXPECT_EQ(ToastTitle(), "No updates found") << "a manual check is not silent";
}

TEST_F(SettingsPage, ManualCheckAgainstALocalManifest) {
    TestNet::TestHttpServer server([](const TestNet::RecordedRequest& request) {
        // Only the manifest path gets the canned manifest. Any other path gets a 404, so the
        // status assert below also proves that ManifestUrl's path reached the server.
        if (request.Target() != "/quorvane/version.json") return TestNet::CannedReply{404, "Not Found", ""};
        return TestNet::CannedReply{200, "OK",
                                    R"({"version":"1.4.2","downloadUrl":"https://example.com/Quorvane-1.4.2.zip",)"
                                    R"("releaseNotes":"Faster"})"};
    });
    // The real checker runs over a local transport aimed at the server's port, so parsing and
    // version comparison are exercised end to end.
    controller.SetUpdateCheck([port = server.Port()] {
        return Core::UpdateChecker(TestNet::LocalTransport(port))
            .CheckForUpdates(kAppVersion, Core::UpdateChecker::ManifestUrl());
    });
    driver.Click("Check for updates");
    FinishCheck();

    EXPECT_EQ(controller.UpdateCheck().statusText, "Update available: v1.4.2");
    ASSERT_TRUE(driver.Has("Download"));
    driver.Click("Download");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/Quorvane-1.4.2.zip"});
    const auto requests = server.Requests();
    // One request reached the server, the check's GET. Clicking Download only handed the address
    // to the shell.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method(), "GET");
}

// Each address runs a full non-silent check, and the update is reported every time. Only addresses
// with an https scheme in either case, no quote and no leading space get a button.
TEST_F(SettingsPage, DownloadIsOfferedOnlyForWebAddresses) {
    const struct {
        const char* url;
        bool offered;
    } cases[] = {
        {"https://example.com/Quorvane.zip", true},
        {"HTTPS://example.com/Quorvane.zip", true},
        {"http://example.com/Quorvane.zip", false}, // anyone on the way could swap it
        {"https://example.com/\"Quorvane.zip", false},
        {"", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"\\\\server\\share\\setup.exe", false},
        {"setup.exe", false},
        {"ms-settings:", false},
        {" https://example.com/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        RunCheck(false, Result(UpdateStatus::UpdateAvailable, "9.0", c.url));
        EXPECT_EQ(controller.UpdateCheck().statusText, "Update available: v9.0")
            << "the update is still reported";
        // ASSERT, so a missing button is never clicked.
        ASSERT_EQ(driver.Has("Download"), c.offered);
        if (c.offered) {
            driver.Click("Download");
            // The address is compared whole, so it is passed on unchanged, uppercase scheme
            // included.
            EXPECT_EQ(opened, std::vector<std::string>{c.url});
        }
    }
}

// Each switch is addressed through a pointer-to-member into the config, so one loop checks memory
// and the saved file for all three switches. Two clicks restore the starting value, so the order
// of the cases does not matter.
TEST_F(SettingsPage, SwitchesAreSavedAtOnce) {
    const struct {
        const char* label;
        bool Core::AppConfig::*field;
        const char* key;
    } cases[] = {
        {"Start minimized to tray", &Core::AppConfig::ui_startMinimized, "ui_startMinimized"},
        {"Minimize to tray on close", &Core::AppConfig::ui_minimizeToTray, "ui_minimizeToTray"},
        {"Check for updates on startup", &Core::AppConfig::checkUpdatesOnStartup, "checkUpdatesOnStartup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const bool before = Config().*c.field;
        driver.Click(c.label, 0.05f);
        EXPECT_EQ(Config().*c.field, !before);
        EXPECT_EQ(SavedConfig()[c.key], !before);
        driver.Click(c.label, 0.05f);
        EXPECT_EQ(SavedConfig()[c.key], before);
    }
    // None of these switches sends a usage event.
    EXPECT_TRUE(events.empty());
}

TEST_F(SettingsPage, LaunchWithWindowsFollowsTheRegistration) {
    // SetUp turned the registration off, so this first click registers.
    driver.Click("Launch with Windows", 0.05f);
    EXPECT_TRUE(Core::AutoStart::IsEnabled());
    EXPECT_TRUE(Config().autoStart);
    EXPECT_EQ(SavedConfig()["autoStart"], true);

    // Removed from outside: the box shows it unchecked, the mirror keeps the request, and
    // the next click registers again instead of unregistering.
    Core::AutoStart::SetEnabled(false);
    // A frame drawn after the outside change must not rewrite the mirror.
    driver.Frame();
    EXPECT_TRUE(Config().autoStart);
    driver.Click("Launch with Windows", 0.05f);
    EXPECT_TRUE(Core::AutoStart::IsEnabled());

    // The third click, with the box now checked, unregisters and saves false.
    driver.Click("Launch with Windows", 0.05f);
    EXPECT_FALSE(Core::AutoStart::IsEnabled());
    EXPECT_EQ(SavedConfig()["autoStart"], false);
}

TEST_F(SettingsPage, UsageStatisticsSwitchSetsTheSenderBeforeTheEvent) {
    TestNet::FakeTransport transport;
    // A real sender on a fake transport replaces the controller's sender. The first event must
    // then be dropped because the sender is switched off first, and the second must be sent
    // because the sender is switched on first.
    TestAccess::Telemetry(controller) =
        std::make_unique<Core::Telemetry>("G-TEST", "secret", Config().telemetry_client_id, kAppVersion,
                                          "Windows 10.0.19045 (x64)", transport.Fn());
    // Precondition: usage statistics start enabled, so the first click turns them off.
    ASSERT_TRUE(Config().telemetry_enabled);

    driver.Click("Send anonymous usage statistics", 0.05f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "telemetry_preference_changed");
    EXPECT_EQ(events[0].params, (nlohmann::json{{"enabled", false}}));
    EXPECT_FALSE(events[0].senderEnabled) << "switched off before the event was handed over";
    EXPECT_EQ(SavedConfig()["telemetry_enabled"], false);
    EXPECT_TRUE(transport.Calls().empty()) << "nothing leaves once switched off";

    driver.Click("Send anonymous usage statistics", 0.05f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[1].senderEnabled);
    EXPECT_EQ(SavedConfig()["telemetry_enabled"], true);
    // Two calls are awaited. Each body is read in either shape, an events array or a single event,
    // with the name under name or under event, and every call must carry the enabled-true change.
    ASSERT_TRUE(transport.WaitForCalls(2));
    for (const auto& call : transport.Calls()) {
        const auto body = nlohmann::json::parse(call.body);
        const auto& event = body.contains("events") ? body["events"][0] : body;
        EXPECT_EQ(event.contains("name") ? event["name"] : event["event"], "telemetry_preference_changed");
        EXPECT_EQ(event["params"], (nlohmann::json{{"enabled", true}}));
    }
}

TEST_F(SettingsPage, AboutLinkAndFeedbackButton) {
    driver.Click("##website");
    // The link opens the fixed website address through the shell.
    EXPECT_EQ(opened, std::vector<std::string>{Core::Endpoints::kWebSiteUrl});

    TestAccess::SettingsPage(shell).feedbackSend->feedbackResult = -1; // the line of an earlier attempt
    // Opening the dialog resets the earlier result to 0, marks the dialog open and sends one
    // feedback_opened event without params.
    driver.Click("Send Feedback");
    EXPECT_TRUE(TestAccess::SettingsPage(shell).feedbackOpen);
    EXPECT_EQ(TestAccess::SettingsPage(shell).feedbackSend->feedbackResult.load(), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "feedback_opened");
    EXPECT_TRUE(events[0].params.is_null());
    EXPECT_TRUE(driver.Has("##fb_msg")) << "the dialog is drawn";
}

} // namespace
