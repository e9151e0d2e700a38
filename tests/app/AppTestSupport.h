#pragma once
// The program (host, controller and shell) with fake ntdll timer functions and real
// settings files in a throwaway folder: the controller and the pages run exactly as in the
// product, headless.
#include "StoreTestSupport.h"
#include "support/TestAccess.h"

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
        setenv("XDG_CONFIG_HOME", folder.Base().string().c_str(), 1);
        controller.LoadStores();
        controller.UseTimer(std::make_unique<Core::TimerResolution>(&FakeQuery, &FakeSet));
    }
    std::string ConfigFile() const { return StoreTest::ReadBytes(folder.File("config.json")); }

    // The interface library's context, headless, at 96 DPI.
    bool InitImGui() { return TestAccess::InitImGui(app); }
    // The private state tests set up or read (TestAccess.h).
    Core::AppConfig& Config() { return TestAccess::Config(controller); }
    Core::ProfileStore& Profiles() { return TestAccess::Profiles(controller); }
    Core::TimerResolution& Timer() { return *TestAccess::Timer(controller); }
    Toast& ToastSlot() { return TestAccess::ToastSlot(controller); }
    const std::string& ToastTitle() { return controller.CurrentToast().title; }
    const std::string& ToastMessage() { return controller.CurrentToast().message; }
    std::wstring Tooltip() { return TestAccess::Tray(app).Tooltip(); }
    Ui::Page& CurrentPage() { return TestAccess::CurrentPage(shell); }
    Ui::ProfilesState& ProfilesPage() { return TestAccess::ProfilesPage(shell); }
    Ui::SettingsState& SettingsPage() { return TestAccess::SettingsPage(shell); }

    // Declared before the program: its teardown saves the settings and the profiles, which must still
    // land in the temporary folder, so the variable is restored only after it.
    struct ConfigHomeRestore {
        ConfigHomeRestore() {
            const char* old = std::getenv("XDG_CONFIG_HOME");
            had = old != nullptr;
            value = old ? old : "";
        }
        ConfigHomeRestore(const ConfigHomeRestore&) = delete;
        ConfigHomeRestore& operator=(const ConfigHomeRestore&) = delete;
        std::string value;
        bool had = false;
        ~ConfigHomeRestore() {
            if (had) setenv("XDG_CONFIG_HOME", value.c_str(), 1);
            else unsetenv("XDG_CONFIG_HOME");
        }
    } configHomeRestore;
    StoreTest::TempFolder folder;
    App app;
    Controller& controller = TestAccess::ControllerOf(app);
    Ui::Shell& shell = TestAccess::ShellOf(app);
};

} // namespace AppTest
