#pragma once
// An App with fake ntdll timer functions and real settings files in a throwaway folder:
// the controller and the pages run exactly as in the product, headless.
#include "app/App.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace AppTest {

// The kernel as the fake timer functions see it; reset by each fixture.
struct FakeKernel {
    std::int32_t setStatus = 0;     // what NtSetTimerResolution answers
    std::uint32_t reportUnits = 0;  // what it reports in force (0: echo the request)
    std::int32_t queryStatus = 0;
    std::uint32_t coarsest = 156250, finest = 5000, current = 156250;
    std::vector<std::pair<std::uint32_t, bool>> setCalls; // (units, set flag)
};
inline FakeKernel kernel;

inline std::int32_t FakeQuery(std::uint32_t* c, std::uint32_t* f, std::uint32_t* cur) {
    *c = kernel.coarsest;
    *f = kernel.finest;
    *cur = kernel.current;
    return kernel.queryStatus;
}

inline std::int32_t FakeSet(std::uint32_t desired, std::uint8_t set, std::uint32_t* actual) {
    kernel.setCalls.emplace_back(desired, set != 0);
    if (kernel.setStatus != 0) return kernel.setStatus;
    *actual = set ? (kernel.reportUnits != 0 ? kernel.reportUnits : desired) : kernel.coarsest;
    if (set) kernel.current = *actual;
    return 0;
}

// Points the program's folder at a temporary one (XDG_CONFIG_HOME natively; the Windows
// build keeps the prefix's %APPDATA%, which these tests leave as they found it).
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kernel = FakeKernel{};
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfigHome = old ? old : "";
        hadConfigHome = old != nullptr;
        setenv("XDG_CONFIG_HOME", folder.Base().string().c_str(), 1);
        app.config = std::make_unique<Core::AppConfig>();
        app.config->Load();
        app.profiles = std::make_unique<Core::ProfileStore>();
        app.profiles->Load();
        app.timer = std::make_unique<Core::TimerResolution>(&FakeQuery, &FakeSet);
        app.tray = std::make_unique<Core::TrayIcon>();
    }
    void TearDown() override {
        if (hadConfigHome) setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    std::string ConfigFile() const { return StoreTest::ReadBytes(folder.File("config.json")); }

    StoreTest::TempFolder folder;
    std::string oldConfigHome;
    bool hadConfigHome = false;
    App app;
};

} // namespace AppTest
