#pragma once
// The program (host, controller and shell) with fake ntdll timer functions and real
// settings files in a throwaway folder: the controller and the pages run exactly as in the
// product, headless.
#include "ControllerTestSupport.h"
#include "support/TestAccess.h"

#include <gtest/gtest.h>

namespace AppTest {

using ControllerTest::kernel;

// The whole program over the controller's fakes (ControllerTestSupport.h).
class AppFixture : public ::testing::Test, public ControllerTest::ControllerReads<AppFixture> {
    friend struct ControllerTest::ControllerReads<AppFixture>;

protected:
    void SetUp() override { ControllerTest::StartWithFakes(controller, folder); }
    std::string ConfigFile() const { return StoreTest::ReadBytes(folder.File("config.json")); }

    // The interface library's context, headless, at 96 DPI.
    bool InitImGui() { return TestAccess::InitImGui(app); }
    // The host's and the shell's private state (TestAccess.h).
    std::wstring Tooltip() { return TestAccess::Tray(app).Tooltip(); }
    Ui::Page& CurrentPage() { return TestAccess::CurrentPage(shell); }
    Ui::ProfilesState& ProfilesPage() { return TestAccess::ProfilesPage(shell); }
    Ui::SettingsState& SettingsPage() { return TestAccess::SettingsPage(shell); }

    ControllerTest::ConfigHomeRestore configHomeRestore;
    StoreTest::TempFolder folder;
    App app;
    Controller& controller = TestAccess::ControllerOf(app);
    Ui::Shell& shell = TestAccess::ShellOf(app);
};

} // namespace AppTest
