// What one copy sends the running one, and what the running one answers: a request
// survives the trip exactly, and anything else (any program may send WM_COPYDATA) is
// refused. Also the --status line and the stored Gaming Mode it reports without a copy.
#include "core/command/CommandMessage.h"
#include "core/command/CommandStatus.h"

#include "StoreTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

using Core::Command;
using Core::CommandKind;

TEST(CommandMessage, EveryCommandSurvivesTheTrip) {
    const Command cases[] = {
        {CommandKind::Apply, 0.5, L""},
        {CommandKind::Apply, 0.0001, L""},
        {CommandKind::Apply, 100.0, L""},
        {CommandKind::Apply, 0.1 + 0.2, L""}, // no digit lost on the way
        {CommandKind::Restore, 0.0, L""},
        {CommandKind::Status, 0.0, L""},
        {CommandKind::Profile, 0.0, L"cs2.exe"},
        {CommandKind::Profile, 0.0, L"Spiel \u00FC\u00DF.exe"},
        {CommandKind::Profile, 0.0, std::wstring(Core::kMaxProcessNameLength, L'a')},
    };
    for (const Command& c : cases) {
        const std::string bytes = Core::EncodeCommand(c);
        EXPECT_LE(bytes.size(), Core::kMaxCommandBytes);
        const auto back = Core::DecodeCommand(bytes);
        ASSERT_TRUE(back.has_value()) << bytes;
        EXPECT_EQ(back->kind, c.kind) << bytes;
        EXPECT_EQ(back->ms, c.ms) << bytes;
        EXPECT_EQ(back->process, c.process) << bytes;
    }
    EXPECT_EQ(Core::EncodeCommand({CommandKind::Apply, 0.5, L""}), "quorvane-command 1\napply\n0.5");
}

TEST(CommandMessage, RefusesAnythingElse) {
    const std::string h = "quorvane-command 1\n";
    const std::string cases[] = {
        "",
        "quorvane-command 1",
        h,
        h + "status",                   // the argument line is missing
        "quorvane-command 2\nstatus\n", // another version
        "quorvane-command 1 \nstatus\n",
        "quorvane-command 1\r\nstatus\n",
        "QUORVANE-COMMAND 1\nstatus\n",
        h + "Status\n",
        h + "quit\n",
        h + "status\nx", // status takes nothing
        h + "restore\n1",
        h + "status\n\n", // an extra line
        h + "apply\n",
        h + "apply\n0",
        h + "apply\n-0.5",
        h + "apply\nnan",
        h + "apply\ninf",
        h + "apply\n1e-3",
        h + "apply\n100.0001",
        h + "apply\n0.5\n",
        h + "profile\n",
        h + "profile\nC:\\Games\\cs2.exe",
        h + "profile\n\xFF\xFE.exe",                // not UTF-8
        h + "profile\n\xC3.exe",                    // cut inside a character
        h + std::string("profile\ncs2.exe\0x", 17), // a NUL inside
        h + "profile\n" + std::string(Core::kMaxProcessNameLength + 1, 'a'),
        h + "profile\n" + std::string(Core::kMaxCommandBytes, 'a'), // oversized
        std::string(Core::kMaxCommandBytes + 1, '\n'),
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(Core::DecodeCommand(bytes).has_value())
            << nlohmann::json(bytes).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// A window that does not know the request answers 0 (DefWindowProc): that is no answer,
// never "done".
TEST(CommandMessage, ResultCodesAreTaggedSoThatSilenceIsNotSuccess) {
    const int answers[] = {Core::kCommandDone, Core::kCommandBadArguments, Core::kCommandRefused,
                           Core::kCommandStarting};
    for (const int code : answers)
        EXPECT_EQ(Core::DecodeCommandResult(Core::EncodeCommandResult(code)), code);
    for (const std::intptr_t result :
         {std::intptr_t{0}, std::intptr_t{1}, std::intptr_t{2}, std::intptr_t{4},
          Core::EncodeCommandResult(Core::kCommandNoAnswer), Core::EncodeCommandResult(1),
          Core::EncodeCommandResult(0x1234), Core::EncodeCommandResult(0) | (std::intptr_t{1} << 40),
          std::intptr_t{-1}})
        EXPECT_FALSE(Core::DecodeCommandResult(result).has_value()) << result;
}

TEST(CommandStatus, PrintsOneLineOfJsonInAFixedOrder) {
    Core::TimerStatus s;
    s.version = "1.1.0";
    s.running = true;
    s.queried = true;
    s.currentUnits = 5000;
    s.finestUnits = 5000;
    s.coarsestUnits = 156250;
    s.requestHeld = true;
    s.requestUnits = 5000;
    s.gamingMode = true;
    s.game = "Counter-Strike 2";
    EXPECT_EQ(
        Core::FormatStatusJson(s),
        "{\"version\":\"1.1.0\",\"running\":true,\"currentMs\":0.5,\"finestMs\":0.5,\"coarsestMs\":15.625,"
        "\"requestHeld\":true,\"requestMs\":0.5,\"gamingMode\":true,\"game\":\"Counter-Strike 2\","
        "\"setByAnotherProgram\":false}");

    Core::TimerStatus none;
    none.version = "1.1.0";
    none.game = std::string("\xFF bad", 5); // a name from a hand-edited file must not throw
    const auto doc = nlohmann::json::parse(Core::FormatStatusJson(none));
    for (const char* key : {"currentMs", "finestMs", "coarsestMs", "requestMs"})
        EXPECT_TRUE(doc[key].is_null()) << key;
    EXPECT_FALSE(doc["requestHeld"].get<bool>());
    EXPECT_TRUE(doc["game"].is_string());
    EXPECT_FALSE(doc["setByAnotherProgram"].get<bool>()) << "unknown is not another program";
}

// Quorvane holds nothing, yet the system runs finer than its default: another program asked.
TEST(CommandStatus, SaysWhenAnotherProgramSetTheTimer) {
    const struct {
        bool queried, held;
        std::uint32_t current, coarsest;
        bool other;
    } cases[] = {
        {true, false, 10000, 156250, true},
        {true, false, 156250, 156250, false}, // the default
        {true, true, 10000, 156250, false},   // Quorvane's own request
        {false, false, 0, 0, false},          // the system would not say
        {true, false, 0, 156250, false},
    };
    for (const auto& c : cases) {
        Core::TimerStatus s;
        s.queried = c.queried;
        s.requestHeld = c.held;
        s.requestUnits = c.held ? c.current : 0;
        s.currentUnits = c.current;
        s.coarsestUnits = c.coarsest;
        s.finestUnits = 5000;
        EXPECT_EQ(nlohmann::json::parse(Core::FormatStatusJson(s))["setByAnotherProgram"].get<bool>(), c.other)
            << c.queried << c.held << ' ' << c.current;
    }
}

TEST(CommandStatus, QueryFailureLeavesTheValuesUnknown) {
    Core::TimerStatus s;
    EXPECT_FALSE(Core::QueryTimerInto(nullptr, s));
    EXPECT_FALSE(Core::QueryTimerInto([](std::uint32_t*, std::uint32_t*, std::uint32_t*) { return -1; }, s));
    EXPECT_FALSE(s.queried);
    EXPECT_TRUE(Core::QueryTimerInto(
        [](std::uint32_t* c, std::uint32_t* f, std::uint32_t* cur) {
            *c = 156250;
            *f = 5000;
            *cur = 10000;
            return 0;
        },
        s));
    EXPECT_EQ(s.currentUnits, 10000u);
    EXPECT_EQ(s.finestUnits, 5000u);
    EXPECT_EQ(s.coarsestUnits, 156250u);
}

// Read from the real file, without creating the folder or touching what is in it.
TEST(CommandStatus, StoredGamingModeReadsOnlyAProperBoolean) {
    StoreTest::TempFolder folder;
    EXPECT_FALSE(Core::StoredGamingMode(folder.Folder()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path())) << "a status query created the folder";
    const struct {
        std::string file;
        bool on;
    } cases[] = {
        {"{\"autoMode_enabled\": true}", true},
        {"{\"autoMode_enabled\": false}", false},
        {"{\"autoMode_enabled\": \"true\"}", false},
        {"{\"autoMode_enabled\": 1}", false},
        {"[true]", false},
        {"{\"autoMode_enabled\": tr", false},
        {"", false},
    };
    for (const auto& c : cases) {
        StoreTest::WriteBytes(folder.File("config.json"), c.file);
        EXPECT_EQ(Core::StoredGamingMode(folder.Folder()), c.on) << c.file;
    }
}

} // namespace
