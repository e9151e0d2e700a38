// The Benchmark page's diagnostics tabs, headless: they draw with and without results and
// their buttons reach the workers.
#include "AppTestSupport.h"

#include "core/effect/SleepProbe.h"

#include <imgui.h>

namespace {

using AppTest::AppFixture;

// Returns fixed statistics for the requested count at once and never consults the cancel check, so
// a sweep or effect check given it finishes without timing anything.
Core::SleepStats FakeMeasure(std::uint32_t count, const Core::CancelCheck&) {
    Core::SleepStats s;
    s.count = count;
    s.meanMs = 1.1;
    s.p99Ms = 1.3;
    s.maxMs = 1.5;
    s.sdMs = 0.1;
    return s;
}

class DiagnosticsTabs : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        CurrentPage() = Ui::Page::Benchmark;
        // The controller's workers are replaced before any frame is drawn, so everything the
        // Benchmark tabs start or show comes from these.
        TestAccess::Sweep(controller) = std::make_unique<Core::ResolutionSweep>(Timer(), &FakeMeasure);
        // The probe always reports success, with FakeMeasure's statistics for the count it was
        // given.
        TestAccess::EffectCheck(controller) = std::make_unique<Core::EffectCheck>(
            Timer(),
            [](std::uint32_t count, const Core::CancelCheck& c) {
                Core::ProbeResult r;
                r.ok = true;
                r.stats = FakeMeasure(count, c);
                return r;
            },
            &FakeMeasure);
    }
    void Frame() {
        ImGuiIO& io = ImGui::GetIO();
        // The tab positions clicked in ClickingATabShowsIt (x 213, 322 or 441, y 78) hold only for
        // this 930 by 654 display.
        io.DisplaySize = {930, 654};
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        TestAccess::BuildFrame(app, 930, 654);
        ImGui::Render();
    }
    Core::ResolutionSweep& Sweep() { return *TestAccess::Sweep(controller); }
    Core::EffectCheck& Check() { return *TestAccess::EffectCheck(controller); }
};

TEST_F(DiagnosticsTabs, ClickingATabShowsIt) {
    ImGuiIO& io = ImGui::GetIO();
    Frame();
    // Each tab is clicked after a different one, and tab 2 twice, so every click must switch the
    // tab rather than find it already selected.
    for (int tab : {2, 1, 0, 2}) {
        // The tabs sit in a row at the top of the content area.
        const float x = tab == 0 ? 213.0f : tab == 1 ? 322.0f : 441.0f;
        // Move, press and release each get their own frame so each is seen on its own; the extra
        // frame lets the chosen tab be stored before it is read.
        io.AddMousePosEvent(x, 78);
        Frame();
        io.AddMouseButtonEvent(0, true);
        Frame();
        io.AddMouseButtonEvent(0, false);
        Frame();
        Frame();
        EXPECT_EQ(TestAccess::BenchmarkTab(shell), tab);
    }
}

TEST_F(DiagnosticsTabs, EveryTabDrawsBeforeAndAfterItsWork) {
    for (int tab = 0; tab < 3; ++tab) {
        TestAccess::BenchmarkTab(shell) = tab;
        Frame();
        Frame();
        // A page is a few thousand vertices; far more means a runaway draw.
        EXPECT_LT(ImGui::GetDrawData()->TotalVtxCount, 60000) << "tab " << tab;
    }
    // No settle time and ten samples keep the sweep short; 0.5 to 0.52 in steps of 0.01 gives
    // three points (0.50, 0.51, 0.52), hence three rows below.
    Config().sweep_settleMs = 0;
    Config().sweep_samples = 10;
    ASSERT_TRUE(Sweep().Start(Core::MakeSweepPlan(0.5, 0.52, 0.01, 0, 10)));
    ASSERT_TRUE(Check().Start(10));
    // Frames are drawn only while a worker still runs, capped at 2000 so a worker that never ends
    // fails the expectations instead of hanging the test.
    for (int i = 0; i < 2000 && (Sweep().IsRunning() || Check().IsRunning()); ++i) Frame();
    EXPECT_EQ(Sweep().GetSnapshot().rows.size(), 3u);
    EXPECT_EQ(Check().GetReport().state, Core::EffectState::Done);
    // Each tab is drawn once more, now with finished results to show.
    for (int tab = 0; tab < 3; ++tab) {
        TestAccess::BenchmarkTab(shell) = tab;
        Frame();
    }
    EXPECT_FALSE(Timer().active.load()) << "the sweep gave its request back";
}

} // namespace

namespace {

TEST_F(AppFixture, BatteryOptionGivesTheRequestBackAndTakesItAgain) {
    Core::PowerState power = Core::PowerState::Mains;
    // The lambda reads power by reference, so assigning it below changes what UpdatePowerState
    // sees.
    controller.SetPowerSource([&] { return power; });
    Config().power_releaseOnBattery = true;
    controller.ApplyResolution(0.5);
    ASSERT_TRUE(Timer().active.load());

    power = Core::PowerState::Battery;
    controller.UpdatePowerState();
    EXPECT_FALSE(Timer().active.load());
    EXPECT_EQ(ToastTitle(), "On Battery");

    // A choice made on battery is remembered for mains power, not requested.
    const size_t calls = AppTest::kernel.setCalls.size();
    // On battery the choice only reaches the config file; setCalls must not grow.
    controller.ApplyResolution(1.0);
    EXPECT_EQ(AppTest::kernel.setCalls.size(), calls);
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 1.0,"), std::string::npos);

    power = Core::PowerState::Mains;
    controller.UpdatePowerState();
    EXPECT_TRUE(Timer().active.load());
    // Back on mains, the remembered 1.0 ms is requested again, recorded as the pair 10000 and
    // true.
    EXPECT_EQ(AppTest::kernel.setCalls.back(), std::make_pair(10000u, true));

    // Off by default: nothing happens on battery.
    Config().power_releaseOnBattery = false;
    power = Core::PowerState::Battery;
    controller.UpdatePowerState();
    EXPECT_TRUE(Timer().active.load());
}

} // namespace
