/*
 * Builds the reg.exe command that adds or deletes GlobalTimerResolutionRequests and turns the
 * result of running it into a message for the user. The command from BuildGlobalTimerCommand goes
 * to RunElevated. DescribeElevatedResult reads the ElevatedResult that comes back, given the same
 * enable flag, so the message names the change that was asked for.
 */
#include "core/effect/ElevatedCommand.h"

namespace Core {
namespace {

// Quoted because "Session Manager" contains a space; the quotes keep the whole key one argument to
// reg.exe.
constexpr wchar_t kKey[] = L"\"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel\"";

} // namespace

ElevatedCommand BuildGlobalTimerCommand(bool enable, const std::wstring& systemDirectory) {
    ElevatedCommand command;
    // Never a bare name: with administrator rights, whatever reg.exe the search finds first
    // (the program's own folder, the current one) would run.
    command.file = systemDirectory.empty() ? std::wstring() : systemDirectory + L"\\reg.exe";
    // The /f switch stops reg.exe asking its own confirmation question, which nobody could answer
    // in the hidden window it runs in.
    command.parameters =
        enable ? std::wstring(L"add ") + kKey + L" /v GlobalTimerResolutionRequests /t REG_DWORD /d 1 /f"
               : std::wstring(L"delete ") + kKey + L" /v GlobalTimerResolutionRequests /f";
    command.verb = L"runas";
    return command;
}

std::string DescribeElevatedResult(const ElevatedResult& result, bool enable) {
    switch (result.outcome) {
    case ElevatedOutcome::Done:
        return enable ? "GlobalTimerResolutionRequests is now set. Restart Windows for it to take effect."
                      : "GlobalTimerResolutionRequests is removed. Restart Windows for it to take effect.";
    case ElevatedOutcome::Failed:
        return "The registry change did not succeed (reg.exe exit code " + std::to_string(result.exitCode) +
               "). Nothing was changed.";
    case ElevatedOutcome::TimedOut:
        return "The registry change did not finish in time; check the system card again in a moment.";
    case ElevatedOutcome::Cancelled:
        return "Cancelled at the consent prompt. Nothing was changed.";
    case ElevatedOutcome::NotStarted:
        // NotStarted leaves the switch and goes to the checks below.
        break;
    }
    // failure is set only for the program's own reasons; an empty command.file, for example,
    // yields "The registry change could not run (The system folder could not be found, …)".
    if (!result.failure.empty()) return "The registry change could not run (" + result.failure + ").";
    return "Windows could not start the registry change. Nothing was changed.";
}

} // namespace Core
