#pragma once
// The tests' one door into the controller's private state: they set up cases the actions
// cannot reach (a hand-edited setting, a toast's age, a fake service). It needs neither
// the interface library nor a window; TestAccess.h adds the host and the shell on top.
#include "control/Controller.h"

#include <memory>
#include <string>
#include <utility>

struct ControllerAccess {
    static Core::AppConfig& Config(Controller& c) { return *c.config; }
    static Core::ProfileStore& Profiles(Controller& c) { return *c.profiles; }
    static std::unique_ptr<Core::TimerResolution>& Timer(Controller& c) { return c.timer; }
    static std::unique_ptr<Core::GameMonitor>& Monitor(Controller& c) { return c.monitor; }
    static std::unique_ptr<Core::SleepBenchmark>& Benchmark(Controller& c) { return c.benchmark; }
    static std::unique_ptr<Core::Telemetry>& Telemetry(Controller& c) { return c.telemetry; }
    static std::unique_ptr<Core::FeedbackClient>& Feedback(Controller& c) { return c.feedback; }
    static std::unique_ptr<Core::EffectCheck>& EffectCheck(Controller& c) { return c.effectCheck; }
    static std::unique_ptr<Core::ResolutionSweep>& Sweep(Controller& c) { return c.sweep; }
    static Toast& ToastSlot(Controller& c) { return c.toast; }
    static std::string& ElevatedNote(Controller& c) { return c.elevatedNote; }
    static Core::TimerScopeVerdict& TimerScope(Controller& c) { return c.timerScope; }
    static void SetDetectedGame(Controller& c, bool active, std::wstring name = {}) {
        c.gameActive = active;
        c.activeGameName = std::move(name);
    }
};
