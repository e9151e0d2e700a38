// The host's portable part: wiring the controller to the frame schedule and the tray, the
// frame the shell builds, the slow tick between frames, and teardown.
#include "app/App.h"

#include "core/os/TickCount.h"

#include <imgui.h>

App::App() : tray(std::make_unique<Core::TrayIcon>()) {
    controller.OnRedraw([this] { frames.MarkDirty(); });
    controller.OnTooltipChanged([this](const std::wstring& text) {
        if (tray) tray->SetTooltip(text);
    });
    tray->onShowWindow = [this] { SetVisible(true); };
    tray->onHideWindow = [this] { SetVisible(false); };
    tray->onExit = [this] { RequestQuit(); };
    tray->onCommand = [this](unsigned int id) { OnTrayCommand(id); };
}

App::~App() {
    controller.StopWorkersAndSave();
    if (tray) tray->Remove();
    ShutdownPlatform();
    // Then the members in reverse order: the tray, the shell, and last the controller,
    // whose services go with the timer last.
}

void App::OnTrayCommand(unsigned int id) {
    switch (id) {
    case Core::ID_TRAY_SET_05: controller.RunQuickCommand(QuickCommand::Set05); break;
    case Core::ID_TRAY_SET_10: controller.RunQuickCommand(QuickCommand::Set10); break;
    case Core::ID_TRAY_RESTORE: controller.RunQuickCommand(QuickCommand::Restore); break;
    default: controller.RunQuickCommand(QuickCommand::None); break; // the tooltip is refreshed
    }
}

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
