// Numbers at the doors of the settings files: a value outside its range (SettingLimits.h)
// never gets in through a load and never gets out through a save, and the two workers
// refuse counts they cannot measure.
#include "core/config/SettingLimits.h"
#include "StoreTestSupport.h"
#include "core/config/AppConfig.h"
#include "core/effect/EffectCheck.h"
#include "core/effect/ResolutionSweep.h"
#include "core/games/ProfileStore.h"
#include "core/timer/TimerResolution.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using StoreTest::ReadBytes;
using StoreTest::TempFolder;
using StoreTest::WriteBytes;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// The numeric fields, by key, as doubles (the int32 ones convert exactly).
double Field(const Core::AppConfig& c, const std::string& key) {
    if (key == "autoMode_idleResMs")
        return c.autoMode_idleResMs;
    if (key == "autoMode_gameResMs")
        return c.autoMode_gameResMs;
    if (key == "ui_windowX")
        return c.ui_windowX;
    if (key == "ui_windowY")
        return c.ui_windowY;
    if (key == "lastResolutionMs")
        return c.lastResolutionMs;
    if (key == "sweep_fromMs")
        return c.sweep_fromMs;
    if (key == "sweep_toMs")
        return c.sweep_toMs;
    if (key == "sweep_stepMs")
        return c.sweep_stepMs;
    if (key == "sweep_settleMs")
        return c.sweep_settleMs;
    if (key == "sweep_samples")
        return c.sweep_samples;
    ADD_FAILURE() << "no numeric key " << key;
    return 0.0;
}

const char* const kNumericKeys[] = {"autoMode_idleResMs", "autoMode_gameResMs", "ui_windowX", "ui_windowY",
                                    "lastResolutionMs",   "sweep_fromMs",       "sweep_toMs", "sweep_stepMs",
                                    "sweep_settleMs",     "sweep_samples"};

TEST(SettingLimits, LoadKeepsOutOfRangeValuesOutKeyByKey) {
    const Core::AppConfig defaults;
    const struct {
        const char* key;
        const char* value; // JSON text
        double loaded;     // NaN: the key's default
    } cases[] = {
        // Outside the range: the default of that key, the rest of the file still loads.
        {"autoMode_idleResMs", "-1", kNaN},
        {"autoMode_idleResMs", "1e308", kNaN},
        {"autoMode_gameResMs", "100.5", kNaN},
        // The request taken again at start: outside, nothing is requested (0), rather than
        // the default 1 ms that the file never asked for.
        {"lastResolutionMs", "-0.5", 0.0},
        {"lastResolutionMs", "100.001", 0.0},
        {"lastResolutionMs", "500000", 0.0}, // would wrap the kernel's 32-bit unit count
        {"ui_windowX", "40000", kNaN},
        {"ui_windowY", "-1e300", kNaN}, // no int32 holds it: the conversion was undefined
        {"ui_windowX", "1e19", kNaN},
        {"ui_windowY", "5000000000", kNaN}, // wrapped to 705032704 before
        {"ui_windowX", "-9223372036854775808", kNaN},
        {"ui_windowX", "18446744073709551615", kNaN},
        {"sweep_fromMs", "-0.1", kNaN},
        {"sweep_toMs", "21", kNaN},
        {"sweep_stepMs", "0", kNaN},
        {"sweep_stepMs", "0.00005", kNaN},
        {"sweep_settleMs", "-1", kNaN},
        {"sweep_settleMs", "10001", kNaN},
        {"sweep_samples", "-1", kNaN}, // the effect check reserved 2^32 - 1 samples for it
        {"sweep_samples", "9", kNaN},
        {"sweep_samples", "10001", kNaN},
        {"sweep_samples", "4294967296", kNaN},
        {"sweep_samples", "2147483648.5", kNaN},
        // At the ends of the range: kept as written.
        {"autoMode_idleResMs", "0", 0.0},
        {"autoMode_gameResMs", "100", 100.0},
        {"lastResolutionMs", "15.625", 15.625},
        {"ui_windowX", "-32768", -32768},
        {"ui_windowY", "32767.9", 32767},
        {"ui_windowY", "-32000", -32000}, // where Windows parks a minimised window
        {"sweep_fromMs", "0", 0.0},
        {"sweep_toMs", "20", 20.0},
        {"sweep_stepMs", "0.0001", 0.0001},
        {"sweep_settleMs", "0", 0},
        {"sweep_settleMs", "10000", 10000},
        {"sweep_samples", "10", 10},
        {"sweep_samples", "10000.7", 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        TempFolder temp;
        // A key before and one after the tested one (in reading order) show that the file
        // was not rejected.
        const std::string file = std::string(R"({"autoMode_enabled": true, ")") + c.key + "\": " + c.value +
                                 R"(, "telemetry_client_id": "0E2E0000-0000-4000-8000-0000000000AB", "power_releaseOnBattery": true})";
        WriteBytes(temp.File("config.json"), file);
        Core::AppConfig loaded;
        loaded.LoadFrom(temp.Folder());
        EXPECT_TRUE(loaded.autoMode_enabled);
        EXPECT_TRUE(loaded.power_releaseOnBattery);
        EXPECT_EQ(loaded.telemetry_client_id, "0E2E0000-0000-4000-8000-0000000000AB");
        EXPECT_EQ(Field(loaded, c.key), std::isnan(c.loaded) ? Field(defaults, c.key) : c.loaded);

        loaded.SaveTo(temp.Folder());
        EXPECT_FALSE(std::filesystem::exists(temp.File("config.json.bad"))) << "nothing was rejected";
    }
}

TEST(SettingLimits, SaveWritesNoNonFiniteOrOutOfRangeNumber) {
    const Core::AppConfig defaults;
    for (const double bad : {kNaN, kInf, -kInf, -1.0, 1e9}) {
        SCOPED_TRACE(bad);
        TempFolder temp;
        Core::AppConfig config;
        config.telemetry_client_id = "0E2E0000-0000-4000-8000-0000000000AB";
        config.autoMode_enabled = true;
        config.autoMode_idleResMs = config.autoMode_gameResMs = config.lastResolutionMs = bad;
        config.sweep_fromMs = config.sweep_toMs = config.sweep_stepMs = bad;
        config.ui_windowX = 40000;
        config.ui_windowY = -40000;
        config.sweep_settleMs = -1;
        config.sweep_samples = 2147483647;
        config.SaveTo(temp.Folder());

        const nlohmann::json doc = nlohmann::json::parse(ReadBytes(temp.File("config.json")));
        for (const char* key : kNumericKeys) {
            ASSERT_TRUE(doc[key].is_number()) << key << ": " << doc[key].dump();
            const double written = std::string(key) == "lastResolutionMs" ? 0.0 : Field(defaults, key);
            EXPECT_EQ(doc[key].get<double>(), written) << key;
        }
        // The in-memory record is the caller's; only what is written is kept in range.
        EXPECT_TRUE(std::isnan(bad) ? std::isnan(config.sweep_toMs) : config.sweep_toMs == bad);

        Core::AppConfig reread;
        reread.LoadFrom(temp.Folder());
        EXPECT_TRUE(reread.autoMode_enabled) << "the whole file loads back";
        EXPECT_EQ(reread.telemetry_client_id, "0E2E0000-0000-4000-8000-0000000000AB");
    }
}

TEST(SettingLimits, ValidValuesAreWrittenByteForByteAsBefore) {
    TempFolder temp;
    Core::AppConfig config;
    config.telemetry_client_id = "0E2E0000-0000-4000-8000-0000000000AB";
    config.SaveTo(temp.Folder());
    EXPECT_EQ(ReadBytes(temp.File("config.json")), StoreTest::DefaultConfigText("0E2E0000-0000-4000-8000-0000000000AB"));
}

// A profile's resolution is kept as the file has it, whatever it is: it is clamped to what
// the system supports only when it is applied. Before, a hand-edited 200 became 0.5, the
// finest request.
TEST(SettingLimits, ProfileResolutionIsKeptAsTheFileHasIt) {
    TempFolder temp;
    WriteBytes(temp.File("profiles.json"), R"([
        {"process": "a.exe", "resMs": -2},
        {"process": "b.exe", "resMs": 1e300},
        {"process": "c.exe", "resMs": 200},
        {"process": "d.exe", "resMs": 0},
        {"process": "e.exe", "resMs": 18446744073709551615}])");
    Core::ProfileStore store;
    store.LoadFrom(temp.Folder());
    ASSERT_EQ(store.profiles.size(), 5u) << "the file is not rejected";
    const double expected[] = {-2.0, 1e300, 200.0, 0.0, 18446744073709551615.0};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(store.profiles[i].resMs, expected[i]) << i;

    // Written back as they were; infinity or NaN in memory reaches the file as the default,
    // and the file loads back whole.
    store.profiles[3].resMs = kInf;
    store.profiles[4].resMs = kNaN;
    store.SaveTo(temp.Folder());
    Core::ProfileStore reread;
    reread.LoadFrom(temp.Folder());
    ASSERT_EQ(reread.profiles.size(), 5u);
    EXPECT_EQ(reread.profiles[0].resMs, -2.0);
    EXPECT_EQ(reread.profiles[1].resMs, 1e300);
    EXPECT_EQ(reread.profiles[2].resMs, 200.0);
    EXPECT_EQ(reread.profiles[3].resMs, 0.5);
    EXPECT_EQ(reread.profiles[4].resMs, 0.5);
    EXPECT_FALSE(std::filesystem::exists(temp.File("profiles.json.bad")));
}

// Kernel functions that hold whatever is asked.
std::int32_t Query(std::uint32_t* c, std::uint32_t* f, std::uint32_t* cur) {
    *c = 156250;
    *f = 5000;
    *cur = 156250;
    return 0;
}
std::int32_t Set(std::uint32_t desired, std::uint8_t, std::uint32_t* actual) {
    *actual = desired;
    return 0;
}

TEST(SettingLimits, WorkersRefuseSampleCountsOutsideTheRange) {
    Core::TimerResolution timer(&Query, &Set);
    int measured = 0;
    const Core::MeasureFn measure = [&](std::uint32_t count, const Core::CancelCheck&) {
        ++measured;
        return Core::SleepStats{count, 1.0, 0.0, 1.0, 1.0};
    };
    Core::EffectCheck check(
        timer, [](std::uint32_t, const Core::CancelCheck&) { return Core::ProbeResult{}; }, measure);
    Core::ResolutionSweep sweep(timer, measure);
    for (const std::uint32_t samples : {0u, 9u, 10001u, 2147483647u, 4294967295u}) {
        SCOPED_TRACE(samples);
        EXPECT_FALSE(check.Start(samples));
        EXPECT_FALSE(check.IsRunning());
        EXPECT_NE(check.GetReport().error, "");

        Core::SweepPlan plan;
        plan.settleMs = 0;
        plan.samples = samples;
        EXPECT_FALSE(sweep.Start(plan));
        EXPECT_EQ(sweep.GetSnapshot().error, "Measure between 10 and 10000 sleeps per step.");
    }
    Core::SweepPlan longPause;
    longPause.settleMs = 4294967295u;
    EXPECT_FALSE(sweep.Start(longPause));
    EXPECT_EQ(measured, 0);
    EXPECT_FALSE(timer.active.load()) << "nothing was requested";

    ASSERT_TRUE(check.Start(10));
    check.Cancel();
    EXPECT_EQ(check.GetReport().error, "") << "a start that is taken clears the reason";
}

} // namespace
