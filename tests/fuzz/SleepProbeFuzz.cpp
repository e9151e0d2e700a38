// The sleep-probe helper's answer and the command line that starts it, as any bytes: read
// without crashing, and an accepted answer is one the helper could have written.
#include "FuzzSupport.h"

#include "core/effect/SleepProbe.h"
#include "core/text/TextConvert.h"

#include <cmath>
#include <cstdint>
#include <string>

// libFuzzer calls this once per input, and the same bytes feed three readers in turn: the answer
// parser, the run interpreter and the command-line parser. A failed Require aborts the process, so
// that input is kept as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string output(reinterpret_cast<const char*>(data), size);

    if (const auto stats = Core::ParseProbeLine(output)) {
        Fuzz::Require(stats->count >= 1 && stats->count <= Core::kMaxProbeSamples,
                      "a count the probe can measure");
        for (const double v : {stats->meanMs, stats->sdMs, stats->p99Ms, stats->maxMs})
            Fuzz::Require(std::isfinite(v) && v >= 0.0, "finite, non-negative figures");
        Fuzz::Require(stats->meanMs <= stats->maxMs && stats->p99Ms <= stats->maxMs,
                      "nothing above the maximum");
        // Writing the accepted figures out and parsing them again must give exactly equal doubles,
        // so the written line has to keep every digit it needs.
        const auto again = Core::ParseProbeLine(Core::FormatProbeLine(*stats));
        Fuzz::Require(again && again->count == stats->count && again->meanMs == stats->meanMs &&
                          again->sdMs == stats->sdMs && again->p99Ms == stats->p99Ms &&
                          again->maxMs == stats->maxMs,
                      "an accepted answer survives being written again");
    }

    // Only started and output are set and the other fields keep their defaults, so the output text
    // is what the interpretation gets to judge.
    Core::ProcessRun run;
    run.started = true;
    run.output = output;
    const Core::ProbeResult result = Core::InterpretProbeRun(run);
    Fuzz::Require(result.ok == result.error.empty(), "figures or a reason, never both");

    // The bytes are first converted from UTF-8 to wide text, because the helper reads its command
    // line as wide text.
    const Core::ProbeArguments args = Core::ParseProbeArguments(Core::Utf8ToWide(output));
    Fuzz::Require(args.count <= Core::kMaxProbeSamples, "the probe mode never measures beyond its limit");
    Fuzz::Require(args.probeMode || args.count == 0, "a count only in the probe mode");
    return 0;
}
