#pragma once
// The command line of scripts and launchers: one command per start, handed to the copy
// that runs (or to one started for it).
//
//   --apply=MS        request MS milliseconds, as the Dashboard does
//   --restore         give the request back, as "Restore Default" does
//   --profile=PROCESS request the resolution of the profile of that executable
//   --status          print one line of JSON about the timer and exit
//   --help            list the switches
//
// Compatibility: a command line without any of these behaves exactly as before they
// existed: `--minimized` is found anywhere in the text (also glued into a longer word)
// and everything else is ignored. Only once a command is present are the other `--`
// words checked, so that a mistyped switch in a scheduled task fails loudly instead of
// doing something else. Words that do not begin with `--` are always ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Core {

// Exit codes of a command (the process's own, or what the running copy answered).
enum CommandExit : int {
    kCommandDone = 0,
    kCommandBadArguments = 2,
    kCommandNoAnswer = 3, // no copy answered (none found, hung, or an older version)
    kCommandRefused = 4,  // the system refused (the timer call failed)
};

enum class CommandKind { Apply, Restore, Profile, Status };

struct Command {
    CommandKind kind = CommandKind::Status;
    double ms = 0.0;      // Apply: the requested resolution, milliseconds
    std::wstring process; // Profile: the executable's file name as typed
};

// What a command line asks for.
struct ParsedCommandLine {
    enum class Action {
        None,  // no command: start (or hand over) exactly as without this command line
        Run,   // run `command`
        Help,  // print HelpText() and exit 0
        Error, // print `error` and exit kCommandBadArguments; nothing is applied
    };
    Action action = Action::None;
    Command command;
    bool minimized = false; // `--minimized` as the start has always found it
    std::string error;      // UTF-8, one line, for the console
};

// Splits a Windows command line (without the program name) into words by the rules of
// the C runtime: white space separates, double quotes group, 2n backslashes before a
// quote are n backslashes and the quote counts, 2n+1 are n and a literal quote, and ""
// inside quotes is a literal quote.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// The start's old rule, kept as it was: the text holds "--minimized" anywhere.
bool HasMinimizedSwitch(std::wstring_view commandLine);

ParsedCommandLine ParseCommandLine(std::wstring_view commandLine);

// The resolution an --apply value names: digits with an optional fraction ("0.5", "1",
// ".5"), no sign, exponent or spaces, within 0.0001 .. 100 ms. Nothing otherwise (NaN and
// infinities included).
std::optional<double> ParseResolutionMs(std::wstring_view text);

// The longest executable name --profile accepts (MAX_PATH).
inline constexpr std::size_t kMaxProcessNameLength = 260;

// Whether `name` can be an executable's file name: not empty, at most
// kMaxProcessNameLength units, no folder separators, quotes, control characters or the
// other characters Windows refuses in file names, and nothing UTF-8 cannot carry.
bool IsProcessName(std::wstring_view name);

// The --help text (UTF-8, lines ending in "\r\n").
std::string CommandHelpText();

} // namespace Core
