// A command handed over by another copy leaves the same traces as the Dashboard (request,
// toast, saved lastResolutionMs, usage event, tooltip) and answers with an exit code.
#include "ControllerTestSupport.h"

#include "core/AppVersion.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using ControllerTest::ControllerFixture;
using ControllerTest::kernel;
using Core::CommandKind;

// Fixture that records the name of every usage event the controller reports. It also gives the
// controller three profiles, two of whose process names differ only in case, so lookups can be
// checked for case-insensitivity and first-match order.
class AppCommand : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // The observer gets every usage event, but only the names are kept, in order, so a test
        // can compare the whole sequence at once.
        controller.SetEventObserver([this](const std::string& name, const nlohmann::json&) {
            events.push_back(name);
        });
        // Resolutions are in milliseconds: cs2.exe asks 0.5 ms (5000 units), Game.exe 2.0 ms and
        // game.exe 3.0 ms.
        Profiles().profiles = {{L"cs2.exe", L"Counter-Strike 2", 0.5},
                               {L"Game.exe", L"First", 2.0},
                               {L"game.exe", L"Second", 3.0}};
    }
    // Runs a command as if it had been handed over by another copy. In these tests ms is only read
    // by Apply and process only by Profile.
    Core::CommandAnswer Run(CommandKind kind, double ms = 0.0, std::wstring process = {}) {
        return controller.RunCommand({kind, ms, std::move(process)});
    }
    // Reads the value back from config.json on disk, so it changes only when a save has actually
    // been written, not when the setting changes in memory.
    double SavedLastResolution() {
        return nlohmann::json::parse(ConfigFile()).at("lastResolutionMs").get<double>();
    }
    std::vector<std::string> events;
};

TEST_F(AppCommand, ApplyActsAsTheDashboard) {
    // 0.5 ms becomes 5000 units in the set call, and the interrupt rate in the answer is 1000 /
    // 0.5 = 2000 Hz.
    const auto answer = Run(CommandKind::Apply, 0.5);
    EXPECT_EQ(answer.code, Core::kCommandDone);
    // The answer text is the toast's title and message joined by a colon, so a script sees the
    // same words as the Dashboard.
    EXPECT_EQ(answer.text, "Timer Resolution Applied: 0.500 ms active  \xC2\xB7  2000 Hz interrupt rate");
    ASSERT_EQ(kernel.setCalls.size(), 1u);
    EXPECT_EQ(kernel.setCalls[0], std::make_pair(5000u, true));
    EXPECT_EQ(ToastTitle(), "Timer Resolution Applied");
    EXPECT_EQ(SavedLastResolution(), 0.5);
    EXPECT_EQ(events, std::vector<std::string>{"resolution_applied"});
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 0.500 ms active");
}

TEST_F(AppCommand, RefusedRequestsAnswerRefusedAndChangeNothing) {
    // Any non-zero status from the fake set call is a refusal; the test relies only on it being
    // non-zero.
    kernel.setStatus = static_cast<std::int32_t>(0xC000000D);
    // Apply and Profile both end in the same refused set call, and both must answer refused with
    // some explanation text.
    for (const auto& [kind, process] :
         {std::pair{CommandKind::Apply, L""}, std::pair{CommandKind::Profile, L"cs2.exe"}}) {
        const auto answer = Run(kind, 0.5, process);
        EXPECT_EQ(answer.code, Core::kCommandRefused);
        EXPECT_FALSE(answer.text.empty());
    }
    // Checked once after the loop, so neither command may have left a toast, a save or an event.
    EXPECT_TRUE(ToastTitle().empty());
    EXPECT_TRUE(ConfigFile().empty()) << "nothing saved";
    EXPECT_TRUE(events.empty());
}

// The lookup the game monitor makes: case-insensitive, the first profile of a name wins.
TEST_F(AppCommand, ProfileAppliesTheResolutionOfTheProfileTheMonitorWouldPick) {
    // Each case pairs a typed process name with the units of the profile the lookup must choose.
    // GAME.exe matches Game.exe (2.0 ms, 20000 units) before game.exe (3.0 ms).
    const struct {
        const wchar_t* process;
        std::uint32_t units;
    } cases[] = {{L"cs2.exe", 5000}, {L"CS2.EXE", 5000}, {L"GAME.exe", 20000}};
    for (const auto& c : cases) {
        // Cleared for each case so that index 0 is this case's set call.
        kernel.setCalls.clear();
        const auto answer = Run(CommandKind::Profile, 0.0, c.process);
        EXPECT_EQ(answer.code, Core::kCommandDone);
        ASSERT_EQ(kernel.setCalls.size(), 1u);
        EXPECT_EQ(kernel.setCalls[0].first, c.units);
        // Units back to ms: 20000 / 10000.0 = 2.0.
        EXPECT_EQ(SavedLastResolution(), c.units / 10000.0);
    }
    // rfind at position 0 is a starts-with check: the profile's display name comes before the
    // usual applied text.
    EXPECT_EQ(Run(CommandKind::Profile, 0.0, L"cs2.exe")
                  .text.rfind("Counter-Strike 2 profile: Timer Resolution Applied", 0),
              0u);
}

TEST_F(AppCommand, UnknownProfileIsABadArgumentAndChangesNothing) {
    // Names match as typed apart from case. No extension is added and no trailing space is
    // trimmed, so all three miss.
    for (const wchar_t* process : {L"cs2", L"cs2.exe ", L"unknown.exe"}) {
        const auto answer = Run(CommandKind::Profile, 0.0, process);
        EXPECT_EQ(answer.code, Core::kCommandBadArguments) << answer.text;
        EXPECT_NE(answer.text.find("No profile for"), std::string::npos);
    }
    EXPECT_TRUE(kernel.setCalls.empty());
    EXPECT_TRUE(ToastTitle().empty());
    EXPECT_TRUE(ConfigFile().empty());
}

TEST_F(AppCommand, RestoreActsAsTheDashboardAndTellsAScriptWhenRefused) {
    // A request must be held first, so that the restore has something to withdraw.
    Run(CommandKind::Apply, 0.5);
    events.clear();
    auto answer = Run(CommandKind::Restore);
    EXPECT_EQ(answer.code, Core::kCommandDone);
    EXPECT_EQ(answer.text.rfind("Restored to System Default: ", 0), 0u);
    // The withdrawal is a set call with the flag false and 0 units.
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(0u, false));
    EXPECT_EQ(SavedLastResolution(), 0.0);
    EXPECT_EQ(events, std::vector<std::string>{"resolution_restored_default"});

    Run(CommandKind::Apply, 0.5);
    // Another non-zero status, so this restore's withdrawal fails.
    kernel.setStatus = static_cast<std::int32_t>(0xC0000245);
    answer = Run(CommandKind::Restore);
    EXPECT_EQ(answer.code, Core::kCommandRefused) << "the request is still held";
    // The timer still reports the earlier Apply as active.
    EXPECT_TRUE(Timer().active.load());
}

// Scripts may send commands as fast as they like: each runs and answers, the state is the
// last command's, and the settings are written once at once and once when it is quiet.
TEST_F(AppCommand, ABurstOfCommandsEndsInTheLastOneWithOneSavePerQuietPeriod) {
    // The save clock stays at one time for the whole burst, so no spacing interval passes between
    // commands.
    const std::uint64_t startMs = 50000;
    controller.SetSaveClock([&] { return startMs; });
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Run(CommandKind::Apply, 1.0 + (i % 10) * 0.25).code, Core::kCommandDone) << i;
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(32500u, true));
    EXPECT_EQ(SavedLastResolution(), 1.0) << "only the first was written";

    // One millisecond before the spacing has passed, the pending save stays unwritten; at exactly
    // kSaveSpacingMs it becomes due.
    controller.CheckSaves(startMs + Controller::kSaveSpacingMs - 1);
    EXPECT_EQ(SavedLastResolution(), 1.0);
    controller.CheckSaves(startMs + Controller::kSaveSpacingMs);
    EXPECT_EQ(SavedLastResolution(), 3.25) << "the burst's end, written once it was due";

    // Quiet since: the next command is written at once.
    controller.SetSaveClock([&] { return startMs + 2 * Controller::kSaveSpacingMs; });
    // Two spacings after the last write, so this save is not held back.
    Run(CommandKind::Apply, 2.0);
    EXPECT_EQ(SavedLastResolution(), 2.0);
}

// A save still waiting for its turn is written by the last save of the run.
TEST_F(AppCommand, ASaveWaitingForItsTurnIsWrittenAtExit) {
    // With a fixed clock, the second apply falls within the spacing after the first save and
    // waits.
    controller.SetSaveClock([] { return std::uint64_t{50000}; });
    Run(CommandKind::Apply, 1.0);
    Run(CommandKind::Apply, 2.0);
    EXPECT_EQ(SavedLastResolution(), 1.0);
    // Stopping writes the pending save even though its spacing has not elapsed.
    controller.StopWorkersAndSave();
    EXPECT_EQ(SavedLastResolution(), 2.0);
}

TEST_F(AppCommand, StatusNamesTheResolutionTheRequestAndTheGame) {
    // 156250 units is 15.625 ms, the fake's coarsest, so nothing is held at start.
    kernel.current = 156250;
    // Status answers with JSON text, which is parsed here and checked field by field.
    auto doc = nlohmann::json::parse(Run(CommandKind::Status).text);
    EXPECT_EQ(doc["running"], true);
    EXPECT_EQ(doc["currentMs"], 15.625);
    // finestMs comes from the fake's finest of 5000 units.
    EXPECT_EQ(doc["finestMs"], 0.5);
    EXPECT_EQ(doc["requestHeld"], false);
    // With no request held, requestMs and game are JSON null, not absent and not zero.
    EXPECT_TRUE(doc["requestMs"].is_null());
    EXPECT_TRUE(doc["game"].is_null());
    EXPECT_EQ(doc["version"], kAppVersion);

    Run(CommandKind::Apply, 1.0);
    // Sets the detected game directly instead of pushing a game event, so no game request is made.
    ControllerAccess::SetDetectedGame(controller, true, L"Counter-Strike 2");
    Config().autoMode_enabled = true;
    const auto answer = Run(CommandKind::Status);
    EXPECT_EQ(answer.code, Core::kCommandDone);
    doc = nlohmann::json::parse(answer.text);
    EXPECT_EQ(doc["currentMs"], 1.0);
    EXPECT_EQ(doc["requestHeld"], true);
    EXPECT_EQ(doc["requestMs"], 1.0);
    EXPECT_EQ(doc["game"], "Counter-Strike 2");
    EXPECT_EQ(doc["gamingMode"], true);
    // The only set call is the earlier Apply.
    EXPECT_EQ(kernel.setCalls.size(), 1u) << "a status query requests nothing";
}

} // namespace
