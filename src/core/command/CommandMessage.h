#pragma once
// What one copy of Quorvane sends the copy that runs (WM_COPYDATA to its window), and
// what comes back. Any program may send a window WM_COPYDATA, so the running copy reads
// the request as hostile input: anything but an exact, well-formed request is refused.
//
// Request: dwData kCommandDataTag, the bytes of EncodeCommand:
//     "quorvane-command 1\n<verb>\n<argument>"    (UTF-8, no terminator, no final newline)
//   verb apply (argument: milliseconds, fixed notation), restore (empty), profile (the
//   executable's name), status (empty). At most kMaxCommandBytes.
// Answer: the window procedure returns EncodeCommandResult(code); before that the copy
// sends the line to print to the window named by wParam (the sender's message window),
// dwData kAnswerDataTag, at most kMaxAnswerBytes of UTF-8.
#include "core/command/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Core {

inline constexpr std::uintptr_t kCommandDataTag = 0x51564331; // "QVC1"
inline constexpr std::uintptr_t kAnswerDataTag = 0x51564341;  // "QVCA"
inline constexpr std::size_t kMaxCommandBytes = 1024;
inline constexpr std::size_t kMaxAnswerBytes = 4096;

// The copy is still starting (its services are not all up): ask again in a moment.
inline constexpr int kCommandStarting = 0xFF;

std::string EncodeCommand(const Command& command);
// The request, or nothing when the bytes are not exactly what EncodeCommand writes for a
// command the command line would accept (wrong header or version, unknown verb, a value
// out of range, bad UTF-8, extra lines, too long).
std::optional<Command> DecodeCommand(std::string_view bytes);

// A window procedure's result that says which code the copy answered. A window that does
// not know the request returns 0 (DefWindowProc), which is no answer, not "done".
std::intptr_t EncodeCommandResult(int code);
// kCommandDone, kCommandBadArguments, kCommandRefused or kCommandStarting; nothing for
// any other value.
std::optional<int> DecodeCommandResult(std::intptr_t result);

} // namespace Core

namespace Core {

// What the copy did with a command: an exit code of CommandExit and the line to print
// (UTF-8, no line end): the toast it posted, the status JSON, or why nothing happened.
struct CommandAnswer {
    int code = kCommandDone;
    std::string text;
};

} // namespace Core
