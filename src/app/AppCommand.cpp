// Commands of the command line, carried out by the running copy on its main thread (the
// window procedure's WM_COPYDATA, CommandReceiverWin32.cpp): the same actions as the
// Dashboard, so each leaves the same traces (toast, saved lastResolutionMs, usage event,
// tooltip), and an answer for the copy that asked.
#include "app/App.h"

#include "core/games/ProcessMatch.h"
#include "core/text/TextConvert.h"

namespace {

std::string ToastLine(const App& app) {
    return app.toastTitle + ": " + app.toastMessage;
}

} // namespace

Core::CommandAnswer App::RunCommand(const Core::Command& command) {
    switch (command.kind) {
    case Core::CommandKind::Status:
        return {Core::kCommandDone, Core::FormatStatusJson(Status())};
    case Core::CommandKind::Restore:
        RestoreDefault();
        // The Dashboard reports the restore whatever the kernel said; a script is told.
        if (timer && timer->active.load())
            return {Core::kCommandRefused, "The system refused to give the timer request back"};
        return {Core::kCommandDone, ToastLine(*this)};
    case Core::CommandKind::Apply:
        if (!ApplyResolution(command.ms))
            return {Core::kCommandRefused, "The system refused the timer request"};
        return {Core::kCommandDone, ToastLine(*this)};
    case Core::CommandKind::Profile:
        break;
    }
    // The profile the game monitor would pick for a process of this name.
    const Core::GameProfile* found =
        profiles ? Core::MatchProcessNames(profiles->profiles, {command.process}) : nullptr;
    if (found == nullptr)
        return {Core::kCommandBadArguments, "No profile for " + Core::WideToUtf8(command.process)};
    const Core::GameProfile profile = *found; // the action may not touch the list, but keep a copy
    if (!ApplyResolution(profile.resMs))
        return {Core::kCommandRefused, "The system refused the timer request"};
    return {Core::kCommandDone, Core::WideToUtf8(profile.name) + " profile: " + ToastLine(*this)};
}

Core::TimerStatus App::Status() const {
    Core::TimerStatus status;
    status.version = kAppVersion;
    status.running = true;
    if (timer) {
        Core::QueryTimerInto(timer->queryFn, status);
        status.requestHeld = timer->active.load();
        status.requestUnits = status.requestHeld ? timer->currentUnits.load() : 0;
    }
    status.gamingMode = config && config->autoMode_enabled;
    if (gameActive)
        status.game = Core::WideToUtf8(activeGameName);
    return status;
}
