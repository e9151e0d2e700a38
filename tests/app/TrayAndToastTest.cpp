// The host's tray wiring and the shell's toast and readout timing.
#include "AppTestSupport.h"

#include "ui/Theme.h"
#include "ui/pages/Pages.h"

#include <imgui.h>

#include <string>
#include <vector>

namespace {

using AppTest::AppFixture;
using AppTest::kernel;

// Set calls carry the resolution in units of which 10000 make a millisecond, so the 0.5 ms preset
// sends 5000; an empty toast title and config file show the tray commands touch neither.
TEST_F(AppFixture, TrayQuickCommandsChangeOnlyTimerAndTooltip) {
    TestAccess::OnTrayCommand(app, Core::ID_TRAY_SET_05);
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(5000u, true));
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 0.500 ms active");
    TestAccess::OnTrayCommand(app, Core::ID_TRAY_SET_10);
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(10000u, true));
    TestAccess::OnTrayCommand(app, Core::ID_TRAY_RESTORE);
    EXPECT_EQ(Tooltip(), L"Quorvane \u2014 default resolution");
    EXPECT_TRUE(ToastTitle().empty());
    EXPECT_TRUE(ConfigFile().empty());
}

TEST_F(AppFixture, TrayMenuRunsCommandThenWindowCallback) {
    std::vector<std::string> calls;
    Core::TrayIcon& tray = TestAccess::Tray(app);
    tray.onCommand = [&](unsigned int id) { calls.push_back("cmd " + std::to_string(id)); };
    tray.onExit = [&] { calls.push_back("exit"); };
    tray.onShowWindow = [&] { calls.push_back("show"); };
    // A zero id, the menu dismissed without a choice, adds nothing; every other id reaches
    // onCommand first, and exit and show then run their own callback, which fixes the order
    // expected below.
    tray.Dispatch(0); // dismissed
    tray.Dispatch(Core::ID_TRAY_EXIT);
    tray.Dispatch(Core::ID_TRAY_SHOW);
    tray.Dispatch(Core::ID_TRAY_SET_05);
    EXPECT_EQ(calls, (std::vector<std::string>{"cmd 1007", "exit", "cmd 1001", "show", "cmd 1003"}));
}

// Hidden in the tray, a failure (and an available update) reaches the user as a Windows
// notification; in the window only the toast shows it, and successes never notify.
TEST_F(AppFixture, FailuresNotifyOnlyWhileTheWindowIsHidden) {
    Core::TrayIcon& tray = TestAccess::Tray(app);
    // A nonzero status from the fake kernel makes the set fail, which the notice text reports as
    // refused.
    AppTest::kernel.setStatus = static_cast<std::int32_t>(0xC000000D);
    controller.OnGameDetected({L"x.exe", L"X", 0.5});
    EXPECT_EQ(tray.LastNotice(), L"") << "visible: the toast is enough";

    TestAccess::SetVisible(app, false);
    controller.OnGameDetected({L"x.exe", L"X", 0.5});
    EXPECT_EQ(tray.LastNotice(), L"Game Detected: X: The system refused 0.5 ms");

    AppTest::kernel.setStatus = 0;
    controller.OnGameExited();
    EXPECT_EQ(ToastTitle(), "Game Exited");
    EXPECT_EQ(tray.LastNotice(), L"Game Detected: X: The system refused 0.5 ms") << "a success does not notify";
    TestAccess::SetVisible(app, true);
}

TEST(ToastOpacity, FadesInAndOut) {
    const struct {
        std::uint64_t ageMs;
        float opacity;
    } cases[] = {{0, 0.0f}, {120, 0.5f}, {240, 1.0f}, {1500, 1.0f}, {2460, 1.0f}, {2730, 0.5f}, {3000, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(Ui::ToastOpacity(c.ageMs), c.opacity, 1e-3) << c.ageMs;
}

TEST(EaseDisplay, FollowsTheTargetAtTheFrameRate) {
    // The cases fit a step of k = clamp(10 × dt, 0.01, 0.5) towards the target, so 0.016 s gives k
    // = 0.16 and 1 moves to 0.84; a negative current value jumps straight to the target.
    EXPECT_FLOAT_EQ(Ui::EaseDisplay(-1.0f, 0.5f, 0.016f), 0.5f);    // first frame: at once
    EXPECT_FLOAT_EQ(Ui::EaseDisplay(1.0f, 0.0f, 0.2f), 0.5f);       // long frame: k = 0.5
    EXPECT_FLOAT_EQ(Ui::EaseDisplay(1.0f, 0.0f, 0.0001f), 0.99f);   // short frame: 1 %
    EXPECT_NEAR(Ui::EaseDisplay(1.0f, 0.0f, 0.016f), 1.0f - 0.16f, 1e-6f);
}

} // namespace

namespace {

using AppTest::AppFixture;

TEST_F(AppFixture, ToastSlotIsFreedAfterThreeSeconds) {
    ASSERT_TRUE(InitImGui());
    controller.ShowToast("Title", nullptr);
    EXPECT_TRUE(ToastMessage().empty());
    // Moving the toast's tick back 3001 ms ages it past three seconds, so the next draw frees its
    // slot.
    ToastSlot().tick -= 3001;
    ImGui::NewFrame();
    Ui::DrawToasts(controller, 920, 640);
    ImGui::EndFrame();
    EXPECT_TRUE(ToastTitle().empty());
}

} // namespace

namespace {

TEST(MsFromSlider, KeepsTheShownMicrosecondsOnly) {
    const struct {
        float slider;
        double stored;
    } cases[] = {{0.5f, 0.5}, {0.667f, 0.667}, {3.667f, 3.667}, {15.625f, 15.625}, {1.0004f, 1.0}, {0.4996f, 0.5}};
    for (const auto& c : cases) EXPECT_EQ(Ui::MsFromSlider(c.slider), c.stored) << c.slider;
}

} // namespace
