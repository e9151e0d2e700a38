/*
 * Commands become UTF-8 text of header, verb and argument lines and are parsed back. Decoding
 * reuses the command line's own checks (ParseResolutionMs, IsProcessName), so a request passes
 * only when the command line would have accepted it. A result value carries a fixed tag above the
 * low 16 bits and the exit code in them; decoding accepts only the codes a running copy answers
 * with.
 */
#include "core/command/CommandMessage.h"

#include "core/text/TextConvert.h"

#include <charconv>

namespace Core {

namespace {

constexpr std::string_view kHeader = "quorvane-command 1";
constexpr std::intptr_t kResultTag = 0x51560000; // "QV" in the upper half of 32 bits
constexpr std::intptr_t kResultCodeMask = 0xFFFF;

std::string_view VerbOf(CommandKind kind) {
    switch (kind) {
    case CommandKind::Apply:
        return "apply";
    case CommandKind::Restore:
        return "restore";
    case CommandKind::Profile:
        return "profile";
    case CommandKind::Status:
        return "status";
    }
    // Reached only for a value outside the enum; the verb line is then empty, and DecodeCommand
    // refuses it.
    return "";
}

// Fixed notation keeps exponents out, which ParseResolutionMs would refuse: 0.0001 is written
// "0.0001". A failed conversion gives an empty argument.
std::string FixedMs(double ms) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, ms, std::chars_format::fixed);
    return error == std::errc() ? std::string(text, end) : std::string();
}

} // namespace

std::string EncodeCommand(const Command& command) {
    std::string text(kHeader);
    text += '\n';
    text += VerbOf(command.kind);
    text += '\n';
    // Restore and Status write nothing after the second newline, which is the empty argument the
    // decoder requires.
    if (command.kind == CommandKind::Apply)
        text += FixedMs(command.ms);
    if (command.kind == CommandKind::Profile)
        text += WideToUtf8(command.process);
    return text;
}

std::optional<Command> DecodeCommand(std::string_view bytes) {
    if (bytes.size() > kMaxCommandBytes)
        return std::nullopt;
    const std::size_t first = bytes.find('\n');
    if (first == std::string_view::npos || bytes.substr(0, first) != kHeader)
        return std::nullopt;
    const std::size_t second = bytes.find('\n', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::string_view verb = bytes.substr(first + 1, second - first - 1);
    // The argument runs to the end of the bytes, so a third newline or a NUL byte refuses the
    // request.
    const std::string argument(bytes.substr(second + 1));
    if (argument.find('\n') != std::string::npos || argument.find('\0') != std::string::npos)
        return std::nullopt;

    Command command;
    if (verb == "restore" || verb == "status") {
        if (!argument.empty())
            return std::nullopt;
        command.kind = verb == "restore" ? CommandKind::Restore : CommandKind::Status;
    } else if (verb == "apply") {
        // The same range check as --apply, so a sender cannot ask for 0 or 1000 ms.
        const auto ms = ParseResolutionMs(Utf8ToWide(argument));
        if (!ms)
            return std::nullopt;
        command = {CommandKind::Apply, *ms, {}};
    } else if (verb == "profile") {
        std::wstring process = Utf8ToWide(argument);
        // Bad UTF-8 does not survive the way back.
        if (!IsProcessName(process) || WideToUtf8(process) != argument)
            return std::nullopt;
        command = {CommandKind::Profile, 0.0, std::move(process)};
    } else {
        return std::nullopt;
    }
    return command;
}

std::intptr_t EncodeCommandResult(int code) {
    // Only the low 16 bits of code survive; kCommandStarting (0xFF) becomes the tag with 0xFF in
    // the low byte.
    return kResultTag | (code & kResultCodeMask);
}

std::optional<int> DecodeCommandResult(std::intptr_t result) {
    // Any set bit outside the low 16 other than the tag's refuses the value, so DefWindowProc's 0
    // is no answer.
    if ((result & ~kResultCodeMask) != kResultTag)
        return std::nullopt;
    const int code = static_cast<int>(result & kResultCodeMask);
    // kCommandNoAnswer is not in this list, so a reply carrying it decodes to nothing.
    if (code == kCommandDone || code == kCommandBadArguments || code == kCommandRefused ||
        code == kCommandStarting)
        return code;
    return std::nullopt;
}

} // namespace Core
