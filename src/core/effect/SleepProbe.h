#pragma once
// The helper process that measures Sleep(1) on behalf of a program that makes no timer
// request of its own (a game that never asks). Quorvane.exe runs it as a hidden mode of
// itself: `Quorvane.exe --sleep-probe=<count>` measures, writes one line of compact JSON
// with the statistics to its standard output (the pipe its parent handed over) and exits
// 0, before any single-instance check or window exists.
//
// Exit codes of the probe mode: 0 measured and written; 2 malformed switch; 3 the line
// could not be written (no standard output handle, or a closed pipe).
#include "core/effect/SleepStats.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Core {

inline constexpr std::uint32_t kMaxProbeSamples = 100000;

// L"--sleep-probe=<count>".
std::wstring SleepProbeArguments(std::uint32_t count);

// What a command line (without the program name) asks for. Only a line whose first word
// begins with "--sleep-probe" is the probe mode, so every normal start is left alone.
struct ProbeArguments {
    bool probeMode = false;
    std::uint32_t count = 0; // 0 when the probe mode was asked for with a malformed count
};
ProbeArguments ParseProbeArguments(const std::wstring& commandLine);

// One line: {"count":N,"maxMs":..,"meanMs":..,"p99Ms":..,"sdMs":..} followed by "\n".
std::string FormatProbeLine(const SleepStats& stats);
// The statistics from the first line of a probe's output; nothing when the line is not a
// JSON object with those five non-negative finite numbers (count a whole number >= 1,
// mean and p99 no larger than the maximum).
std::optional<SleepStats> ParseProbeLine(std::string_view output);

// The probe mode itself: nothing when the command line does not ask for it (start the
// program normally), otherwise the exit code after measuring and writing the line.
std::optional<int> RunSleepProbeMode(const std::wstring& commandLine);

// Writes bytes to the process's standard output handle. False when there is none or the
// write failed. (Win32: GetStdHandle + WriteFile, which works in a GUI-subsystem process
// whose parent passed a pipe; natively file descriptor 1.)
bool WriteStandardOutput(const std::string& bytes);

// What happened to a child process started with its standard output on a pipe.
struct ProcessRun {
    bool started = false;
    bool timedOut = false;  // killed after the time-out
    bool cancelled = false; // killed because the caller cancelled
    std::uint32_t exitCode = 0;
    std::string output; // at most 64 KiB of its standard output
};

// Starts `exePath` with `arguments` (plain words separated by spaces), its standard output
// on a pipe and no window, waits at most timeoutMs (polling `cancelled` every few tens of
// milliseconds) and kills it when it runs longer or the caller cancels.
ProcessRun RunProbeProcess(const std::wstring& exePath, const std::wstring& arguments,
                           std::uint32_t timeoutMs, const CancelCheck& cancelled = {});

// The helper's figures, or a short reason in plain words why there are none.
struct ProbeResult {
    bool ok = false;
    SleepStats stats;
    std::string error; // empty when ok
};

// Pure: reads a finished run as a probe's answer.
ProbeResult InterpretProbeRun(const ProcessRun& run);

// Starts `exePath --sleep-probe=<count>` and reads its answer.
ProbeResult RunSleepProbe(const std::wstring& exePath, std::uint32_t count, std::uint32_t timeoutMs,
                          const CancelCheck& cancelled = {});

// The running program's own file (Quorvane.exe in production): the probe to start.
std::wstring CurrentExecutablePath();

} // namespace Core
