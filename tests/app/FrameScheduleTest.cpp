// Frames on demand: when the loop draws, and that the controller tells it whenever what it
// shows changed. The loop below makes the same decisions as the Windows loop, with the
// headless frames of PageDriver and a clock of its own.
#include "app/FrameSchedule.h"

#include "AppTestSupport.h"
#include "PageDriver.h"

#include <gtest/gtest.h>

#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

namespace {

using AppTest::AppFixture;
using AppTest::kernel;
using AppTest::PageDriver;

// A schedule whose last frame, drawn at t = 0, showed activity.
FrameSchedule After(const FrameActivity& activity) {
    FrameSchedule s;
    s.Drawn(0.0, activity);
    return s;
}

TEST(FrameSchedule, NextFrameDue) {
    FrameActivity easing, toast, benchmark, pending, history, held;
    easing.readoutEasing = true;
    toast.toastShowing = true;
    benchmark.workerRunning = true;
    pending.requestPending = true;
    history.historyMoving = true;
    held.inputHeld = true;
    FrameSchedule input = After({});
    input.Input();
    FrameSchedule dirty = After({});
    dirty.MarkDirty();
    const struct {
        const char* what;
        FrameSchedule schedule;
        double nowMs;
        bool draw, sample;
        double waitMs; // when neither
    } cases[] = {
        {"the first frame", FrameSchedule{}, 0.0, true, false, 0},
        {"input just now", input, 1.0, true, false, 0},
        {"easing in progress", After(easing), 16.0, true, false, 0},
        {"toast fading", After(toast), 16.0, true, false, 0},
        {"benchmark running", After(benchmark), 16.0, true, false, 0},
        {"update check or send in flight", After(pending), 16.0, true, false, 0},
        {"the history still scrolling", After(history), 16.0, true, false, 0},
        {"a button held down", After(held), 16.0, true, false, 0},
        {"a change marked between frames", dirty, 5.0, true, false, 0},
        {"nothing changing: wait for the tick", After({}), 100.0, false, false, 150.0},
        {"nothing changing: the tick is due", After({}), 250.0, false, true, 0},
    };
    for (const auto& c : cases) {
        const FrameStep step = c.schedule.Next(c.nowMs);
        EXPECT_EQ(step.draw, c.draw) << c.what;
        EXPECT_EQ(step.sample, c.sample) << c.what;
        if (!c.draw && !c.sample) {
            EXPECT_DOUBLE_EQ(step.waitMs, c.waitMs) << c.what;
        }
    }
}

TEST(FrameSchedule, InputDrawsAFewFramesThenRests) {
    FrameSchedule s = After({});
    s.Input();
    int frames = 0;
    for (double now = 0; s.Next(now).draw; now += 16.0) {
        s.Drawn(now, {});
        ++frames;
    }
    EXPECT_EQ(frames, FrameSchedule::kFramesAfterInput);
    // A message in the middle of them starts the count again.
    s.Input();
    s.Drawn(0, {});
    s.Input();
    EXPECT_TRUE(s.Next(1).draw);
}

class FramesOnDemand : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        CurrentPage() = Ui::Page::Dashboard;
        Run(1000.0); // the first frames: the picture settles
    }

    // Runs the loop for ms of its clock (a frame takes 16 ms, a wait as long as the
    // schedule asks); returns the frames drawn.
    int Run(double ms) {
        int frames = 0;
        for (const double end = now + ms; now < end;) {
            FrameStep step = Frames().Next(now);
            if (step.sample) {
                TestAccess::SampleBetweenFrames(app);
                Frames().Sampled(now);
                step = Frames().Next(now);
            }
            if (step.draw) {
                driver.Frame();
                Frames().Drawn(now, TestAccess::Activity(app));
                ++frames;
                now += 16.0;
            } else {
                now += step.waitMs;
            }
        }
        return frames;
    }

    FrameSchedule& Frames() { return TestAccess::Frames(app); }

    double now = 0.0;
    PageDriver driver{app};
};

TEST_F(FramesOnDemand, AnIdleDashboardIsNotDrawnAgain) {
    EXPECT_EQ(Run(10000.0), 0);
}

TEST_F(FramesOnDemand, WhatChangesWithoutAMessageIsDrawnWithinATick) {
    const struct {
        const char* what;
        std::function<void(Controller&)> change;
        bool easesAfter; // the readout moves on towards a new value
    } cases[] = {
        {"another program sets the resolution", [](Controller&) { kernel.current = 5000; }, true},
        {"a game detected while idle",
         [](Controller& c) {
             c.PushGameEvent({true, {L"cs2.exe", L"Counter-Strike 2", 1.0}});
             c.DrainGameEvents();
         },
         true},
        {"the resolution can no longer be read", [](Controller&) { kernel.queryStatus = 1; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Back at rest: nothing held, no toast, a flat history (toasts and the history go
        // by the real clock, which this loop's clock outruns).
        kernel = ControllerTest::FakeKernel{};
        Timer().Release();
        TestAccess::SetDetectedGame(controller, false);
        Run(5000.0); // the readout eases back
        ToastSlot().title.clear();
        TestAccess::History(shell) = Ui::PrecisionHistory{};
        Run(100.0); // one last frame shows that
        ASSERT_EQ(Run(1000.0), 0);
        c.change(controller);
        // The slow tick (or the mark) brings a frame within its interval; an easing readout
        // goes on at full rate.
        const int frames = Run(FrameSchedule::kSampleIntervalMs + 16.0);
        EXPECT_GE(frames, 1);
        if (c.easesAfter) {
            EXPECT_GE(Run(200.0), 10);
        }
    }
}

// Keys typed faster than frames come (a script, a quick hand): one message's frames are
// too few for the library, which takes one change of a key per frame; every key still
// arrives.
TEST_F(FramesOnDemand, KeysTypedAtOnceAreAllTaken) {
    ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < 7; ++i) {
        io.AddKeyEvent(ImGuiKey_Tab, true);
        io.AddKeyEvent(ImGuiKey_Tab, false);
    }
    Frames().Input(); // the last of their messages
    Run(1000.0);
    EXPECT_EQ(ImGui::GetCurrentContext()->InputEventsQueue.Size, 0);
}

// Every change of state the window shows, made outside a frame, asks for one.
TEST_F(FramesOnDemand, TheControllerMarksEveryChangeThatShows) {
    Core::PowerState power = Core::PowerState::Mains;
    controller.SetPowerSource([&power] { return power; });
    Config().power_releaseOnBattery = true;
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a resolution applied", [this] { controller.ApplyResolution(0.5); }},
        {"the default restored", [this] { controller.RestoreDefault(); }},
        {"a tray command", [this] { TestAccess::OnTrayCommand(app, Core::ID_TRAY_SET_10); }},
        {"the tray's restore", [this] { TestAccess::OnTrayCommand(app, Core::ID_TRAY_RESTORE); }},
        {"a game detected",
         [this] {
             controller.OnGameDetected({L"x.exe", L"X", 0.5});
         }},
        {"a game exited", [this] { controller.OnGameExited(); }},
        {"a game event drained",
         [this] {
             controller.PushGameEvent({false, {}});
             controller.DrainGameEvents();
         }},
        {"a toast", [this] { controller.ShowToast("Title", "text"); }},
        {"the start-up re-apply",
         [this] {
             Config().lastResolutionMs = 0.5;
             controller.ReapplyLastResolution();
         }},
        {"mains power gone",
         [this, &power] {
             controller.ApplyResolution(0.5);
             Frames().Drawn(0, {});
             power = Core::PowerState::Battery;
             controller.UpdatePowerState();
         }},
    };
    for (const auto& c : cases) {
        Frames().Drawn(now, {});
        ASSERT_FALSE(Frames().Dirty());
        c.change();
        EXPECT_TRUE(Frames().Dirty()) << c.what;
    }
}

} // namespace
