/*
 * Tests how AppConfig loads and saves config.json in a temporary folder. LoadFrom reads the keys
 * in a fixed order and assigns each one until a value has the wrong type; a rejected file is never
 * touched by loading, and only the next SaveTo keeps it as config.json.bad before writing the new
 * file. The telemetry client id survives only when it is GUID text; otherwise a new one is made
 * while the other keys still load. Saving writes floats with a decimal point, drops unknown keys,
 * and a save that cannot replace the file stays silent and leaves no temporary file behind.
 */
#include "StoreTestSupport.h"
#include "core/config/AppConfig.h"
#include "core/config/AtomicFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

using StoreTest::IsGuidText;
using StoreTest::ReadBytes;
using StoreTest::TempFolder;
using StoreTest::WriteBytes;

// Compares every setting except telemetry_client_id; callers check the id on their own, because a
// newly made id differs from one load to the next.
void ExpectSameSettings(const Core::AppConfig& actual, const Core::AppConfig& expected) {
    EXPECT_EQ(actual.autoMode_enabled, expected.autoMode_enabled);
    EXPECT_EQ(actual.autoMode_idleResMs, expected.autoMode_idleResMs);
    EXPECT_EQ(actual.autoMode_gameResMs, expected.autoMode_gameResMs);
    EXPECT_EQ(actual.autoMode_windowFocusMode, expected.autoMode_windowFocusMode);
    EXPECT_EQ(actual.ui_startMinimized, expected.ui_startMinimized);
    EXPECT_EQ(actual.ui_minimizeToTray, expected.ui_minimizeToTray);
    EXPECT_EQ(actual.ui_showInTaskbar, expected.ui_showInTaskbar);
    EXPECT_EQ(actual.ui_windowX, expected.ui_windowX);
    EXPECT_EQ(actual.ui_windowY, expected.ui_windowY);
    EXPECT_EQ(actual.autoStart, expected.autoStart);
    EXPECT_EQ(actual.lastResolutionMs, expected.lastResolutionMs);
    EXPECT_EQ(actual.benchmarkRunning, expected.benchmarkRunning);
    EXPECT_EQ(actual.telemetry_enabled, expected.telemetry_enabled);
    EXPECT_EQ(actual.checkUpdatesOnStartup, expected.checkUpdatesOnStartup);
    EXPECT_EQ(actual.power_releaseOnBattery, expected.power_releaseOnBattery);
    EXPECT_EQ(actual.sweep_fromMs, expected.sweep_fromMs);
    EXPECT_EQ(actual.sweep_toMs, expected.sweep_toMs);
    EXPECT_EQ(actual.sweep_stepMs, expected.sweep_stepMs);
    EXPECT_EQ(actual.sweep_settleMs, expected.sweep_settleMs);
    EXPECT_EQ(actual.sweep_samples, expected.sweep_samples);
}

// Every key with a value that differs from its default.
const char* const kAllChanged = R"({
    "autoMode_enabled": true, "autoMode_idleResMs": 2.5, "autoMode_gameResMs": 0.25,
    "autoMode_windowFocusMode": true, "ui_startMinimized": true, "ui_minimizeToTray": false,
    "ui_showInTaskbar": false, "ui_windowX": 300, "ui_windowY": 200, "autoStart": true,
    "lastResolutionMs": 0.75, "benchmarkRunning": true, "telemetry_enabled": false,
    "checkUpdatesOnStartup": false, "telemetry_client_id": "4D590000-0000-4000-8000-00000000000A", "power_releaseOnBattery": true,
    "sweep_fromMs": 0.45, "sweep_toMs": 0.75, "sweep_stepMs": 0.025, "sweep_settleMs": 100,
    "sweep_samples": 500})";

// Sets the same values that kAllChanged holds, so applying it to a default record gives the record
// a load of that text must produce.
void AllChanged(Core::AppConfig& c) {
    c.autoMode_enabled = c.autoMode_windowFocusMode = c.ui_startMinimized = true;
    c.autoMode_idleResMs = 2.5;
    c.autoMode_gameResMs = 0.25;
    c.ui_minimizeToTray = c.ui_showInTaskbar = false;
    c.ui_windowX = 300;
    c.ui_windowY = 200;
    c.autoStart = c.benchmarkRunning = true;
    c.lastResolutionMs = 0.75;
    c.telemetry_enabled = c.checkUpdatesOnStartup = false;
    c.power_releaseOnBattery = true;
    c.sweep_fromMs = 0.45;
    c.sweep_toMs = 0.75;
    c.sweep_stepMs = 0.025;
    c.sweep_settleMs = 100;
    c.sweep_samples = 500;
}

// The first five keys as in kAllChanged.
void FirstFiveChanged(Core::AppConfig& c) {
    // Matches the "string in ui_minimizeToTray" row: only the five keys read before the failing
    // one are assigned, and nothing after it.
    c.autoMode_enabled = c.autoMode_windowFocusMode = c.ui_startMinimized = true;
    c.autoMode_idleResMs = 2.5;
    c.autoMode_gameResMs = 0.25;
}

// One table row: the file text, the settings expected once expect has been applied to a default
// record, the expected client id, and whether SaveTo must then keep the file as config.json.bad.
struct LoadCase {
    const char* label;
    std::string file;
    std::function<void(Core::AppConfig&)> expect; // applied to a default record
    const char* clientId;                         // nullptr: a newly made id
    bool rejected;                                // the load threw: kept as config.json.bad
};

// Rejected rows show that a load stops at the first key of the wrong type but keeps what it
// assigned before it. For example, in "null in autoMode_gameResMs" autoMode_enabled and
// autoMode_idleResMs are set, while autoStart keeps its default even though it is valid. Text
// after a first complete JSON object is ignored without a rejection, and an unknown key such as
// "theme" is skipped. The "save cut short" row keeps only the first 120 characters of kAllChanged,
// which is no complete JSON, so nothing is assigned.
TEST(AppConfigLoad, ReadsKeysInOrderAndStopsAtTheFirstWrongType) {
    const auto none = [](Core::AppConfig&) {};
    const LoadCase cases[] = {
        {"empty object", "{}", none, nullptr, false},
        {"every key changed", kAllChanged, AllChanged, "4D590000-0000-4000-8000-00000000000A", false},
        {"array document", "[1, 2]", none, nullptr, true},
        {"number document", "42", none, nullptr, true},
        {"null document", "null", none, nullptr, true},
        {"empty file", "", none, nullptr, true},
        {"not JSON", "settings: yes", none, nullptr, true},
        {"save cut short", std::string(kAllChanged).substr(0, 120), none, nullptr, true},
        {"string in ui_minimizeToTray",
         R"({"autoMode_enabled": true, "autoMode_idleResMs": 2.5, "autoMode_gameResMs": 0.25,
             "autoMode_windowFocusMode": true, "ui_startMinimized": true, "ui_minimizeToTray": "no",
             "ui_showInTaskbar": false, "ui_windowX": 300, "autoStart": true,
             "telemetry_client_id": "4D590000-0000-4000-8000-00000000000A", "power_releaseOnBattery": true, "sweep_samples": 50})",
         FirstFiveChanged, nullptr, true},
        {"null in autoMode_gameResMs",
         R"({"autoMode_enabled": true, "autoMode_idleResMs": 2.5, "autoMode_gameResMs": null,
             "autoStart": true})",
         [](Core::AppConfig& c) {
             c.autoMode_enabled = true;
             c.autoMode_idleResMs = 2.5;
         },
         nullptr, true},
        {"number in a boolean key", R"({"autoMode_enabled": true, "autoStart": 1, "benchmarkRunning": true})",
         [](Core::AppConfig& c) { c.autoMode_enabled = true; }, nullptr, true},
        {"string in a millisecond key", R"({"lastResolutionMs": "0.5", "telemetry_enabled": false})", none,
         nullptr, true},
        {"number as client id", R"({"checkUpdatesOnStartup": false, "telemetry_client_id": 7})",
         [](Core::AppConfig& c) { c.checkUpdatesOnStartup = false; }, nullptr, true},
        {"wrong type among the later keys keeps the original ones",
         R"({"autoStart": true, "telemetry_client_id": "abc00000-0000-4000-8000-00000000000b", "power_releaseOnBattery": true,
             "sweep_fromMs": "0.4", "sweep_toMs": 0.9, "sweep_samples": 50})",
         [](Core::AppConfig& c) {
             // sweep_fromMs fails, yet autoStart, the client id and power_releaseOnBattery come
             // before it in the read order and are kept; sweep_toMs and sweep_samples come after
             // it and keep their defaults.
             c.autoStart = true;
             c.power_releaseOnBattery = true;
         },
         "abc00000-0000-4000-8000-00000000000b", true},
        {"later keys: integers and floats convert",
         R"({"sweep_fromMs": 1, "sweep_settleMs": 99.9, "sweep_samples": 300})",
         [](Core::AppConfig& c) {
             // Numbers convert across kinds without a rejection: the integer 1 becomes 1.0, and
             // 99.9 becomes 99 in the integer settle time.
             c.sweep_fromMs = 1.0;
             c.sweep_settleMs = 99;
             c.sweep_samples = 300;
         },
         nullptr, false},
        {"window position truncated toward zero", R"({"ui_windowX": 120.7, "ui_windowY": -3.9})",
         [](Core::AppConfig& c) {
             // Conversion truncates toward zero, so -3.9 gives -3 and not the floor -4.
             c.ui_windowX = 120;
             c.ui_windowY = -3;
         },
         nullptr, false},
        {"window position from booleans", R"({"ui_windowX": true, "ui_windowY": false})",
         [](Core::AppConfig& c) {
             // Booleans are accepted as numbers for the window position: true gives 1 and false
             // gives 0.
             c.ui_windowX = 1;
             c.ui_windowY = 0;
         },
         nullptr, false},
        {"integer milliseconds", R"({"autoMode_idleResMs": 2, "lastResolutionMs": 0})",
         [](Core::AppConfig& c) {
             c.autoMode_idleResMs = 2.0;
             c.lastResolutionMs = 0.0;
         },
         nullptr, false},
        {"valid JSON followed by garbage", R"({"autoStart": true, "telemetry_client_id": "abc00000-0000-4000-8000-00000000000b"} }{ garbage)",
         [](Core::AppConfig& c) { c.autoStart = true; }, "abc00000-0000-4000-8000-00000000000b", false},
        {"unknown keys and an empty id", R"({"theme": "dark", "benchmarkRunning": true, "telemetry_client_id": ""})",
         [](Core::AppConfig& c) { c.benchmarkRunning = true; }, nullptr, false},
    };
    // Each row gets a folder of its own, so a config.json.bad left by one row cannot affect the
    // next.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder temp;
        WriteBytes(temp.File("config.json"), c.file);
        Core::AppConfig loaded;
        loaded.LoadFrom(temp.Folder());

        Core::AppConfig expected;
        c.expect(expected);
        ExpectSameSettings(loaded, expected);
        // With no expected id, any newly made GUID text passes, since its value cannot be
        // predicted.
        if (c.clientId != nullptr) {
            EXPECT_EQ(loaded.telemetry_client_id, c.clientId);
        } else {
            EXPECT_TRUE(IsGuidText(loaded.telemetry_client_id)) << loaded.telemetry_client_id;
        }

        // Loading writes nothing; the first save keeps a rejected file beside the new one.
        EXPECT_EQ(ReadBytes(temp.File("config.json")), c.file);
        // With config.json excluded, the empty result from OtherEntries shows that loading created
        // no .bad or temporary file.
        EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"config.json"}), "");
        loaded.SaveTo(temp.Folder());
        // A .bad file appears only for rejected rows, and it must hold the rejected text byte for
        // byte.
        EXPECT_EQ(std::filesystem::exists(temp.File("config.json.bad")), c.rejected);
        if (c.rejected) {
            EXPECT_EQ(ReadBytes(temp.File("config.json.bad")), c.file);
        }
        // Reloading what SaveTo wrote must give the same settings and the same id, which shows the
        // saved file is complete and valid.
        Core::AppConfig reread;
        reread.LoadFrom(temp.Folder());
        ExpectSameSettings(reread, expected);
        EXPECT_EQ(reread.telemetry_client_id, loaded.telemetry_client_id);
    }
}

TEST(AppConfigLoad, FailingKeyLeavesTheLaterFieldsAsTheyWere) {
    // Keys before the failure are assigned (missing ones from their defaults); the
    // failing key and the later ones keep what the record held.
    TempFolder temp;
    // autoMode_enabled is read first, then the string value of autoStart stops the load.
    WriteBytes(temp.File("config.json"), R"({"autoMode_enabled": true, "autoStart": "yes"})");
    Core::AppConfig record;
    record.autoMode_idleResMs = 3.0;
    record.autoStart = true;
    record.lastResolutionMs = 4.0;
    record.telemetry_client_id = "E0000000-0000-4000-8000-00000000000C";
    record.LoadFrom(temp.Folder());
    EXPECT_TRUE(record.autoMode_enabled);
    // autoMode_idleResMs lies before the failing key and is absent from the file, so it is reset
    // to its default of 1.0 rather than keeping 3.0.
    EXPECT_EQ(record.autoMode_idleResMs, 1.0);
    EXPECT_TRUE(record.autoStart);
    // lastResolutionMs and the client id come after the failing key, so they keep the values set
    // before the load.
    EXPECT_EQ(record.lastResolutionMs, 4.0);
    EXPECT_EQ(record.telemetry_client_id, "E0000000-0000-4000-8000-00000000000C");
}

TEST(AppConfigFile, MissingFileGivesDefaultsAndWritesTheExactDefaultBytes) {
    TempFolder temp;
    Core::AppConfig config;
    config.LoadFrom(temp.Folder());
    ExpectSameSettings(config, Core::AppConfig());
    ASSERT_TRUE(IsGuidText(config.telemetry_client_id)) << config.telemetry_client_id;
    ASSERT_TRUE(std::filesystem::is_directory(temp.Path())) << "the folder is created";
    EXPECT_FALSE(std::filesystem::exists(temp.File("config.json"))) << "Load never writes";

    config.SaveTo(temp.Folder());
    // DefaultConfigText builds the expected text for this id, so the default file is compared byte
    // for byte, layout included, and not merely reparsed.
    EXPECT_EQ(ReadBytes(temp.File("config.json")), StoreTest::DefaultConfigText(config.telemetry_client_id));
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"config.json"}), "");
}

TEST(AppConfigFile, WritesFloatsAsFloatsAndDropsUnknownKeys) {
    TempFolder temp;
    const std::string id = "0E2E0000-0000-4000-8000-000000000001";
    WriteBytes(temp.File("config.json"),
               R"({"autoMode_idleResMs": 2, "extra": [1], "ui_windowX": 12.9, "telemetry_client_id": ")" + id +
                   "\"}");
    Core::AppConfig config;
    config.LoadFrom(temp.Folder());
    config.SaveTo(temp.Folder());
    const std::string text = ReadBytes(temp.File("config.json"));
    // The integer 2 is written back as 2.0 and 12.9 as the integer 12; the searched text also
    // requires CR LF line ends and a four-space indent.
    EXPECT_NE(text.find("\r\n    \"autoMode_idleResMs\": 2.0,\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n    \"ui_windowX\": 12,\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"telemetry_client_id\": \"" + id + "\""), std::string::npos) << text;
    // The unknown key "extra" is not carried into the saved file.
    EXPECT_EQ(text.find("extra"), std::string::npos) << text;

    Core::AppConfig reread;
    reread.LoadFrom(temp.Folder());
    EXPECT_EQ(reread.telemetry_client_id, id);
}

// The client id goes out with every usage event: only a GUID in the form Load() makes is
// kept; anything else (before, up to 1 MiB of any text went out) is replaced by a new one,
// as an empty one is, and the rest of the file still loads.
TEST(AppConfigFile, AClientIdThatIsNoGuidIsReplaced) {
    // Only 8-4-4-4-12 hex digits in either case, without braces, are kept. Each rejected row
    // breaks one part of that form: a wrong length, a wrong separator, a non-hex digit, a moved
    // hyphen, or non-GUID text.
    const struct {
        std::string id;
        bool kept;
    } cases[] = {
        {"0E2E0000-0000-4000-8000-000000000001", true},
        {"0e2e0000-0000-4000-8000-00000000abcd", true},
        {"", false},
        {"mine", false},
        {"cli\xc3\xabnt-\xe2\x82\xac", false},
        {"{0E2E0000-0000-4000-8000-000000000001}", false},
        {"0E2E0000-0000-4000-8000-00000000000", false},
        {"0E2E0000-0000-4000-8000-0000000000012", false},
        {"0E2E0000_0000-4000-8000-000000000001", false},
        {"0E2E0000-0000-4000-8000-00000000000G", false},
        {"0E2E00000000-4000-8000-0000000000010", false},
        {std::string(64 * 1024, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.substr(0, 40));
        TempFolder temp;
        WriteBytes(temp.File("config.json"),
                   R"({"autoStart": true, "telemetry_client_id": ")" + c.id + R"(", "power_releaseOnBattery": true})");
        Core::AppConfig config;
        config.LoadFrom(temp.Folder());
        // The keys around a bad id still load, so the id is replaced without rejecting the file.
        EXPECT_TRUE(config.autoStart);
        EXPECT_TRUE(config.power_releaseOnBattery);
        if (c.kept) EXPECT_EQ(config.telemetry_client_id, c.id);
        else EXPECT_TRUE(IsGuidText(config.telemetry_client_id)) << config.telemetry_client_id;
    }
}

TEST(AppConfigFile, OnlyTheFirstSaveAfterARejectedLoadKeepsTheFile) {
    TempFolder temp;
    WriteBytes(temp.File("config.json.bad"), "an older failure");
    WriteBytes(temp.File("config.json"), "{ \"autoStart\": tru");
    Core::AppConfig config;
    config.LoadFrom(temp.Folder());
    // The first save after the rejected load overwrites the older config.json.bad with the
    // rejected text.
    config.SaveTo(temp.Folder());
    EXPECT_EQ(ReadBytes(temp.File("config.json.bad")), "{ \"autoStart\": tru") << "the latest failure wins";

    // The rejection has already been kept, so this second save leaves a config.json.bad written in
    // between untouched.
    WriteBytes(temp.File("config.json.bad"), "left alone");
    config.autoStart = true;
    config.SaveTo(temp.Folder());
    EXPECT_EQ(ReadBytes(temp.File("config.json.bad")), "left alone");
    Core::AppConfig reread;
    reread.LoadFrom(temp.Folder());
    EXPECT_TRUE(reread.autoStart);

    // A good load after a rejected one leaves nothing to keep.
    WriteBytes(temp.File("config.json"), "[]");
    // The "[]" load is rejected, but the good "{}" load after it clears that state, so the
    // following save keeps nothing.
    config.LoadFrom(temp.Folder());
    WriteBytes(temp.File("config.json"), "{}");
    config.LoadFrom(temp.Folder());
    config.SaveTo(temp.Folder());
    EXPECT_EQ(ReadBytes(temp.File("config.json.bad")), "left alone");
}

TEST(AppConfigFile, SaveThatCannotReplaceTheFileIsSilentAndLeavesNoTemporaryFile) {
    TempFolder temp;
    // Making config.json a folder that holds a file forces the replace to fail; SaveTo reports
    // nothing and must leave that content and no temporary file behind.
    WriteBytes(temp.File("config.json") / "inside.txt", "keep me");
    Core::AppConfig config;
    config.LoadFrom(temp.Folder());
    config.SaveTo(temp.Folder());
    EXPECT_EQ(ReadBytes(temp.File("config.json") / "inside.txt"), "keep me");
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"config.json"}), "");
}

} // namespace
