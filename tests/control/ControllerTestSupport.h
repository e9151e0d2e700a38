#pragma once
// The controller with fake ntdll timer functions and real settings files in a throwaway
// folder, without a window or the interface library: the actions run exactly as in the
// product, and the host's side of the callbacks is recorded.
#include "StoreTestSupport.h"
#include "support/ControllerAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ControllerTest {

// The kernel as the fake timer functions see it; reset by each fixture.
struct FakeKernel {
    std::int32_t setStatus = 0;     // what NtSetTimerResolution answers
    std::uint32_t reportUnits = 0;  // what it reports in force (0: echo the request)
    std::int32_t queryStatus = 0;
    std::uint32_t coarsest = 156250, finest = 5000, current = 156250;
    std::vector<std::pair<std::uint32_t, bool>> setCalls; // (units, set flag)
};
inline FakeKernel kernel;
// The real calls may come from any thread at once (the frame's sample, a sweep, the effect
// check); the fake serialises them as the kernel does. Tests change `kernel` only while
// no worker runs.
inline std::mutex kernelCalls;

inline std::int32_t FakeQuery(std::uint32_t* c, std::uint32_t* f, std::uint32_t* cur) {
    const std::lock_guard<std::mutex> lock(kernelCalls);
    *c = kernel.coarsest;
    *f = kernel.finest;
    *cur = kernel.current;
    return kernel.queryStatus;
}

inline std::int32_t FakeSet(std::uint32_t desired, std::uint8_t set, std::uint32_t* actual) {
    const std::lock_guard<std::mutex> lock(kernelCalls);
    kernel.setCalls.emplace_back(desired, set != 0);
    if (kernel.setStatus != 0) return kernel.setStatus;
    *actual = set ? (kernel.reportUnits != 0 ? kernel.reportUnits : desired) : kernel.coarsest;
    if (set) kernel.current = *actual;
    return 0;
}

// Points the program's folder (XDG_CONFIG_HOME) at a temporary one for the life of the
// object, and puts the old value back after it. Declared before the program, whose
// teardown saves the settings and the profiles, which must still land in that folder.
struct ConfigHomeRestore {
    ConfigHomeRestore() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        had = old != nullptr;
        value = old ? old : "";
    }
    ConfigHomeRestore(const ConfigHomeRestore&) = delete;
    ConfigHomeRestore& operator=(const ConfigHomeRestore&) = delete;
    ~ConfigHomeRestore() {
        if (had) setenv("XDG_CONFIG_HOME", value.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    std::string value;
    bool had = false;
};

// Fresh stores read from the temporary folder and the fake timer, as at start-up.
template <class Program>
inline void StartWithFakes(Program& controller, const StoreTest::TempFolder& folder) {
    kernel = FakeKernel{};
    setenv("XDG_CONFIG_HOME", folder.Base().string().c_str(), 1);
    controller.LoadStores();
    // Each save a second after the last: every save is written at once, as each test
    // expects (SaveSpacingTest covers the spacing).
    controller.SetSaveClock([now = std::uint64_t{0}]() mutable { return now += 1000; });
    controller.UseTimer(std::make_unique<Core::TimerResolution>(&FakeQuery, &FakeSet));
}

// The private state tests set up or read (ControllerAccess.h), for any fixture with a
// `controller` member.
template <class Fixture>
struct ControllerReads {
    Core::AppConfig& Config() { return ControllerAccess::Config(Self()); }
    Core::ProfileStore& Profiles() { return ControllerAccess::Profiles(Self()); }
    Core::TimerResolution& Timer() { return *ControllerAccess::Timer(Self()); }
    Toast& ToastSlot() { return ControllerAccess::ToastSlot(Self()); }
    const std::string& ToastTitle() { return Self().CurrentToast().title; }
    const std::string& ToastMessage() { return Self().CurrentToast().message; }

private:
    Controller& Self() { return static_cast<Fixture&>(*this).controller; }
};

class ControllerFixture : public ::testing::Test, public ControllerReads<ControllerFixture> {
    friend struct ControllerReads<ControllerFixture>;

protected:
    void SetUp() override {
        controller.OnTooltipChanged([this](const std::wstring& text) { tooltip = text; });
        controller.OnRedraw([this] { ++redraws; });
        StartWithFakes(controller, folder);
    }
    std::string ConfigFile() const { return StoreTest::ReadBytes(folder.File("config.json")); }

    // The last tooltip the controller handed its host; the tray icon starts with the name.
    const std::wstring& Tooltip() const { return tooltip; }

    ConfigHomeRestore configHomeRestore;
    StoreTest::TempFolder folder;
    std::wstring tooltip = L"Quorvane";
    int redraws = 0;
    Controller controller;
};

} // namespace ControllerTest
