// What the frame schedule learns from the controller: what moves in the picture, and
// what changed between frames.
#include "app/App.h"
#include "core/os/TickCount.h"

#include <imgui.h>
#include <imgui_internal.h>

App::TimerShown App::ShownTimer() const {
    TimerShown shown;
    shown.valid = resValid;
    if (resValid) {
        shown.coarsest = resCoarsest;
        shown.finest = resFinest;
        shown.current = resCurrent;
    }
    shown.held = timer && timer->active.load();
    return shown;
}

void App::SampleBetweenFrames() {
    // The same polls a frame runs, for what can happen while none is drawn: a worker's
    // fault or a failed save's retry shows a toast, which marks the frame dirty.
    PollWorkerFaults();
    UpdatePowerState();
    CheckSaves(Core::TickCountMs());
    SampleTimer();
    if (ShownTimer() != drawnTimer)
        MarkDirty();
}

FrameActivity App::CurrentActivity() const {
    FrameActivity a;
    a.readoutEasing = resDisplayMs != resTargetMs;
    a.toastShowing = !toastTitle.empty();
    a.workerRunning = (benchmark && benchmark->IsRunning()) || (sweep && sweep->IsRunning()) ||
                      (effectCheck && effectCheck->IsRunning());
    a.requestPending = settingsPage.updateChecking || elevatedPending.valid() ||
                       settingsPage.feedbackSend->feedbackSending.load() != 0;
    a.historyMoving = currentPage == static_cast<int>(Page::Dashboard) && !precisionHistory.Settled();
    if (imguiReady) {
        const ImGuiIO& io = ImGui::GetIO();
        // Events the library has not taken yet: it takes one change of a key or button
        // per frame (a quick press and release over two), so seven Tabs typed at once need
        // fourteen frames, however few messages brought them.
        const bool eventsQueued = ImGui::GetCurrentContext()->InputEventsQueue.Size > 0;
        a.inputHeld = ImGui::IsAnyMouseDown() || io.WantTextInput || eventsQueued;
    }
    return a;
}
