/*
 * Turns SystemFacts into a TimerScopeVerdict: a product name, the reach of a timer request, flags
 * that drive the interface's offers, and one sentence. AssessTimerScope first sets the fields that
 * hold on every version. It then decides the scope by early returns in this order: an unreadable
 * version, a build before 2004, a build that ignores the global value, and finally the registry
 * cases. Only that last path appends the throttling clause; the earlier paths close their sentence
 * themselves.
 */
#include "core/effect/TimerScope.h"

namespace Core {
namespace {

std::string ProductText(const SystemFacts& f) {
    // major 0 is what ReadSystemFacts leaves when the version read failed.
    if (f.major == 0)
        return "Windows (version unknown)";
    std::string name;
    // Server editions are tested before workstations because both report major 10. The thresholds
    // descend, so the first match wins; build 20348 on a server gives "Windows Server 2022".
    if (f.major == 10 && f.server) {
        name = f.build >= 26100   ? "Windows Server 2025"
               : f.build >= 20348 ? "Windows Server 2022"
               : f.build >= 17763 ? "Windows Server 2019"
                                  : "Windows Server 2016";
    } else if (f.major == 10) {
        name = f.build >= kBuildWindows11 ? "Windows 11" : "Windows 10";
    } else if (f.major == 6 && f.minor == 1) {
        name = "Windows 7";
    } else if (f.major == 6) {
        name = f.minor >= 3 ? "Windows 8.1" : "Windows 8";
    } else {
        // Any other pair is printed as numbers; major 5, minor 1 gives "Windows 5.1".
        name = "Windows " + std::to_string(f.major) + "." + std::to_string(f.minor);
    }
    return name + " (build " + std::to_string(f.build) + ")";
}

bool Before2004(const SystemFacts& f) {
    return f.major < 10 || (f.major == 10 && f.build < kBuildPerProcessTimer);
}

bool ReadsGlobalValue(const SystemFacts& f) {
    // For example, build 19045 of major 10 is past 2004 but below kBuildGlobalValue, so it gets
    // the per-process verdict with no switch to offer.
    return f.major > 10 || (f.major == 10 && f.build >= kBuildGlobalValue);
}

} // namespace

TimerScopeVerdict AssessTimerScope(const SystemFacts& f) {
    TimerScopeVerdict v;
    v.productText = ProductText(f);
    // Set whenever the value exists as a DWORD, whether or not this build honours it; an
    // Unreadable value is not offered for removal.
    v.globalValueRemovable = f.globalValue == GlobalValue::One || f.globalValue == GlobalValue::Other;
    // Server 2022 (build 20348) lies below kBuildWindows11, so the throttling note does not apply
    // there.
    v.throttlingMatters = f.major > 10 || (f.major == 10 && f.build >= kBuildWindows11);
    v.throttlingText = f.throttlingOptOut ? "In effect"
                       : v.throttlingMatters
                           ? "Not in effect: Windows may ignore the request while the window is hidden"
                           : "Not needed on this version";

    // No scope flags or offers are set; the sentence points to the effect check instead.
    if (f.major == 0) {
        v.scope = TimerScope::Unknown;
        v.scopeText = "Unknown";
        v.sentence =
            "Quorvane could not read the Windows version, so it cannot tell whether its timer request "
            "reaches other programs; the effect check shows what they really get.";
        return v;
    }
    if (Before2004(f)) {
        v.scope = TimerScope::Global;
        v.requestsGlobal = true;
        v.scopeText = "System-wide";
        v.sentence =
            "This Windows predates version 2004, so a timer request applies to the whole system and games "
            "that never ask for a finer timer get Quorvane's setting too.";
        return v;
    }
    if (!ReadsGlobalValue(f)) {
        v.scope = TimerScope::PerProcess;
        v.scopeText = "Per process";
        v.sentence =
            "On Windows 10 version 2004 and later a timer request only applies to the process that makes it "
            "and this version offers no system-wide switch, so a game that never asks for a finer timer "
            "gains nothing from Quorvane's setting";
        // Names the value only when it exists, because this build ignores it.
        v.sentence += v.globalValueRemovable
                          ? " (the GlobalTimerResolutionRequests value that is set has no effect here)."
                          : ".";
        return v;
    }

    v.globalValueHonoured = true;
    // No case returns, so every branch leaves its sentence open for the ending appended below.
    switch (f.globalValue) {
    case GlobalValue::One:
        v.scope = TimerScope::GlobalAfterRestart;
        v.requestsGlobal = true;
        v.restartNote = true;
        v.scopeText = "System-wide after a restart";
        v.sentence =
            "GlobalTimerResolutionRequests is set, so Windows applies Quorvane's request to the whole system "
            "once Windows has restarted since the value was set (Quorvane cannot tell whether it has)";
        break;
    // Treated like an absent value for scope and offers, with its own text.
    case GlobalValue::Unreadable:
        v.scope = TimerScope::PerProcess;
        v.globalValueWouldHelp = true;
        v.restartNote = true;
        v.scopeText = "Per process (value unreadable)";
        v.sentence =
            "The GlobalTimerResolutionRequests value could not be read as a number, so a timer request most "
            "likely applies only to the process that makes it and a game that never asks gains nothing "
            "until the value is set to 1 and Windows has restarted";
        break;
    case GlobalValue::Absent:
    case GlobalValue::Other:
        v.scope = TimerScope::PerProcess;
        v.globalValueWouldHelp = true;
        v.restartNote = true;
        v.scopeText = "Per process";
        v.sentence =
            "A timer request only applies to the process that makes it, so a game that never asks for a "
            "finer timer gains nothing from Quorvane's setting until GlobalTimerResolutionRequests is set "
            "and Windows has restarted";
        break;
    }
    // Build 22631 with no opt-out and an absent value gets "...restarted; Windows may also
    // ignore...".
    v.sentence +=
        v.throttlingMatters && !f.throttlingOptOut
            ? "; Windows may also ignore Quorvane's own request while its window is hidden, because the "
              "exemption from timer throttling did not take effect."
            : ".";
    return v;
}

} // namespace Core
