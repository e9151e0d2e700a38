// The command messages a running copy receives (any program may send WM_COPYDATA to its
// window) and the command lines a start reads, as any bytes: read without crashing, an
// accepted message is one the command line could have asked for, and every command the
// command line accepts crosses to the running copy unchanged.
#include "FuzzSupport.h"

#include "core/command/CommandLine.h"
#include "core/command/CommandMessage.h"
#include "core/text/TextConvert.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

bool Same(const Core::Command& a, const Core::Command& b) {
    return a.kind == b.kind && a.ms == b.ms && a.process == b.process;
}

void RequireValid(const Core::Command& c) {
    if (c.kind == Core::CommandKind::Apply)
        Fuzz::Require(std::isfinite(c.ms) && c.ms >= 0.0001 && c.ms <= 100.0, "a resolution in range");
    else
        Fuzz::Require(c.ms == 0.0, "no resolution but --apply's");
    Fuzz::Require((c.kind == Core::CommandKind::Profile) == !c.process.empty(), "a name with --profile only");
    if (c.kind == Core::CommandKind::Profile)
        Fuzz::Require(Core::IsProcessName(c.process), "a file name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    if (const auto command = Core::DecodeCommand(bytes)) {
        Fuzz::Require(size <= Core::kMaxCommandBytes, "nothing oversized accepted");
        RequireValid(*command);
        const auto again = Core::DecodeCommand(Core::EncodeCommand(*command));
        Fuzz::Require(again && Same(*again, *command), "an accepted message survives being sent again");
    }

    const Core::ParsedCommandLine parsed = Core::ParseCommandLine(Core::Utf8ToWide(bytes));
    Fuzz::Require((parsed.action == Core::ParsedCommandLine::Action::Error) == !parsed.error.empty(),
                  "a message exactly when refused");
    if (parsed.action == Core::ParsedCommandLine::Action::Run) {
        RequireValid(parsed.command);
        const std::string message = Core::EncodeCommand(parsed.command);
        Fuzz::Require(message.size() <= Core::kMaxCommandBytes, "every command fits a message");
        const auto received = Core::DecodeCommand(message);
        Fuzz::Require(received && Same(*received, parsed.command),
                      "the running copy gets the command as typed");
    }
    return 0;
}
