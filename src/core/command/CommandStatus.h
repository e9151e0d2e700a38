#pragma once
// The --status answer: one line of compact JSON, keys in this order:
//   {"version":"1.1.0","running":true,"currentMs":0.5,"finestMs":0.5,"coarsestMs":15.625,
//    "requestHeld":true,"requestMs":0.5,"gamingMode":false,"game":null,"setByAnotherProgram":false}
// running: a copy of Quorvane answered (false: a short query made without one, which
// holds nothing). The three resolutions are null when the system would not say;
// requestMs is what the system granted Quorvane's request (as the tray tooltip shows it),
// null while Quorvane holds none; game is the detected game's name or null;
// setByAnotherProgram: Quorvane holds nothing, yet the system runs finer than its default
// (another program asked).
#include "core/timer/TimerResolution.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Core {

struct TimerStatus {
    std::string version;
    bool running = false;
    bool queried = false; // the three values below are what the system reported
    std::uint32_t currentUnits = 0, finestUnits = 0, coarsestUnits = 0;
    bool requestHeld = false;
    std::uint32_t requestUnits = 0;
    bool gamingMode = false;
    std::optional<std::string> game; // UTF-8
};

// Quorvane holds no request, yet the system runs finer than its default (its coarsest):
// another program asked. False when the system would not say.
inline bool SetByAnotherProgram(bool queried, bool requestHeld, std::uint32_t currentUnits,
                                std::uint32_t coarsestUnits) {
    return queried && !requestHeld && currentUnits != 0 && currentUnits < coarsestUnits;
}

std::string FormatStatusJson(const TimerStatus& status);

// Fills the three resolutions from the query function; false (queried stays false) when
// it is missing or fails.
bool QueryTimerInto(TimerResolution::QueryFn query, TimerStatus& status);

// Gaming Mode as config.json in `folder` stores it, read without touching the folder (no
// folder created, no leftovers removed: a copy may be starting meanwhile). Off when the
// file is missing, unreadable or the key is not a boolean.
bool StoredGamingMode(const std::wstring& folder);

} // namespace Core
