/*
 * Handles both sides of the Sleep(1) probe. It builds the switch the parent passes, parses the
 * child's command line, writes the child's one-line JSON answer and reads that answer back.
 * RunSleepProbe chains SleepProbeArguments, the platform's RunProbeProcess and InterpretProbeRun.
 * RunSleepProbeMode is the child's side: it pairs ParseProbeArguments with MeasureSleeps,
 * FormatProbeLine and WriteStandardOutput.
 */
#include "core/effect/SleepProbe.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Core {
namespace {

constexpr std::wstring_view kSwitch = L"--sleep-probe";

// Accepts 1 to 6 decimal digits up to kMaxProbeSamples, otherwise 0; six digits stay below
// 1,000,000, so the value cannot overflow. "500" gives 500, while "100001", "12a" and "" give 0.
std::uint32_t ParseCount(std::wstring_view digits) {
    if (digits.empty() || digits.size() > 6)
        return 0;
    std::uint32_t value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return 0;
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    return value <= kMaxProbeSamples ? value : 0;
}

} // namespace

std::wstring SleepProbeArguments(std::uint32_t count) {
    return std::wstring(kSwitch) + L"=" + std::to_wstring(count);
}

ProbeArguments ParseProbeArguments(const std::wstring& commandLine) {
    ProbeArguments result;
    // An empty or blank command line is a normal start.
    const std::size_t begin = commandLine.find_first_not_of(L" \t");
    if (begin == std::wstring::npos)
        return result;
    const std::size_t end = commandLine.find_first_of(L" \t", begin);
    const std::wstring_view word =
        std::wstring_view(commandLine)
            .substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
    // Only a prefix of the first word is compared, so later words never trigger the probe.
    if (word.substr(0, kSwitch.size()) != kSwitch)
        return result;
    result.probeMode = true;
    // Without "=" the count stays 0, and RunSleepProbeMode exits with 2; "--sleep-probe=250 x"
    // gives 250.
    if (word.size() > kSwitch.size() && word[kSwitch.size()] == L'=') {
        result.count = ParseCount(word.substr(kSwitch.size() + 1));
    }
    return result;
}

std::string FormatProbeLine(const SleepStats& stats) {
    nlohmann::json line = nlohmann::json::object();
    line["count"] = stats.count;
    line["meanMs"] = stats.meanMs;
    line["sdMs"] = stats.sdMs;
    line["p99Ms"] = stats.p99Ms;
    line["maxMs"] = stats.maxMs;
    return line.dump() + "\n";
}

std::optional<SleepStats> ParseProbeLine(std::string_view output) {
    // Without a newline, find gives npos and the whole output is parsed.
    const std::string_view first = output.substr(0, output.find('\n'));
    // allow_exceptions is false, so bad JSON gives a discarded value that fails is_object instead
    // of throwing.
    const auto doc = nlohmann::json::parse(first.begin(), first.end(), nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    const auto number = [&doc](const char* key, double& out) {
        const auto it = doc.find(key);
        if (it == doc.end() || !it->is_number())
            return false;
        out = it->get<double>();
        // Rejects NaN, infinities and negatives.
        return std::isfinite(out) && out >= 0.0;
    };
    double count = 0.0;
    SleepStats stats;
    if (!number("count", count) || !number("meanMs", stats.meanMs) || !number("sdMs", stats.sdMs) ||
        !number("p99Ms", stats.p99Ms) || !number("maxMs", stats.maxMs))
        return std::nullopt;
    // count is read as a double, so 2.5 or 0 is rejected here.
    if (count < 1.0 || count > kMaxProbeSamples || count != std::floor(count))
        return std::nullopt;
    if (stats.meanMs > stats.maxMs || stats.p99Ms > stats.maxMs)
        return std::nullopt;
    stats.count = static_cast<std::uint32_t>(count);
    return stats;
}

std::optional<int> RunSleepProbeMode(const std::wstring& commandLine) {
    const ProbeArguments args = ParseProbeArguments(commandLine);
    if (!args.probeMode)
        return std::nullopt;
    if (args.count == 0)
        return 2;
    const SleepStats stats = MeasureSleeps(args.count);
    return WriteStandardOutput(FormatProbeLine(stats)) ? 0 : 3;
}

ProbeResult InterpretProbeRun(const ProcessRun& run) {
    ProbeResult result;
    // The kill flags are checked before the exit code, so a killed child is reported as cancelled
    // or late, not as failed.
    if (!run.started) {
        result.error = "The helper process could not be started.";
    } else if (run.cancelled) {
        result.error = "Cancelled.";
    } else if (run.timedOut) {
        result.error = "The helper process did not finish in time.";
    } else if (run.exitCode != 0) {
        result.error = "The helper process failed (exit code " + std::to_string(run.exitCode) + ").";
    } else if (auto stats = ParseProbeLine(run.output)) {
        result.ok = true;
        result.stats = *stats;
    } else {
        result.error = "The helper process gave no readable answer.";
    }
    return result;
}

ProbeResult RunSleepProbe(const std::wstring& exePath, std::uint32_t count, std::uint32_t timeoutMs,
                          const CancelCheck& cancelled) {
    return InterpretProbeRun(RunProbeProcess(exePath, SleepProbeArguments(count), timeoutMs, cancelled));
}

} // namespace Core
