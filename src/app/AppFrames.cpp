// What the frame schedule learns from the controller and the shell: the frame the shell
// builds, what moves in it, and what changed between frames.
#include "app/App.h"

#include "core/os/TickCount.h"

App::TimerShown App::ShownTimer() const {
    const TimerSample& sample = controller.Sample();
    TimerShown shown;
    shown.valid = sample.valid;
    if (sample.valid) {
        shown.coarsest = sample.coarsest;
        shown.finest = sample.finest;
        shown.current = sample.current;
    }
    shown.held = controller.RequestHeld();
    return shown;
}

void App::BuildFrame(float width, float height) {
    controller.CheckSaves(Core::TickCountMs());
    shell.BuildFrame(controller, width, height);
    frameActivity = shell.Activity(controller);
    drawnTimer = ShownTimer();
}

void App::SampleBetweenFrames() {
    // The same polls a frame runs, for what can happen while none is drawn: a worker's
    // fault or a failed save's retry shows a toast, which marks the frame dirty.
    controller.PollWorkerFaults();
    controller.UpdatePowerState();
    controller.CheckSaves(Core::TickCountMs());
    controller.SampleTimer();
    if (ShownTimer() != drawnTimer) frames.MarkDirty();
}
