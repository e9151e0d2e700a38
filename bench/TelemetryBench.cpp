// Cost of a usage event at the call site (the user-interface or game monitor thread):
// building and serializing the two bodies and starting the two sending threads. The
// transport does nothing, so the figure excludes the network by construction.
#include "net/FeedbackClient.h"
#include "net/Telemetry.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <atomic>

namespace {

std::atomic<int> sent{0};

Core::HttpResponse NoNetwork(std::wstring_view, const std::wstring&, Core::HttpHeaderLines, const void*, uint32_t,
                             int32_t, size_t) {
    sent.fetch_add(1, std::memory_order_relaxed);
    return {};
}

void TrackEvent(benchmark::State& state) {
    const Core::Telemetry telemetry("G-Q4M7TZ2WHN", "Kd7wQpR2xNf5-ZtLm8YcVa", "6f1c2d7e-0000-4000-8000-123456789abc",
                                    "1.1.0", "Windows 10.0.19045 (x64)", NoNetwork);
    const nlohmann::json params = {{"requested_ms", 0.5}, {"actual_ms", 0.5}, {"interrupt_hz", 2000.0}};
    for (auto _ : state) telemetry.TrackEvent("resolution_applied", params);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TrackEvent)->Repetitions(5)->ReportAggregatesOnly(true);

// The same event while usage statistics are off: the switch must make it nearly free.
void TrackEventDisabled(benchmark::State& state) {
    Core::Telemetry telemetry("G-Q4M7TZ2WHN", "Kd7wQpR2xNf5-ZtLm8YcVa", "cid", "1.1.0", "Windows 10.0.19045 (x64)",
                              NoNetwork);
    telemetry.enabled = false;
    const nlohmann::json params = {{"section", "Dashboard"}};
    for (auto _ : state) telemetry.TrackEvent("section_view", params);
}
BENCHMARK(TrackEventDisabled)->Repetitions(5)->ReportAggregatesOnly(true);

void FeedbackBody(benchmark::State& state) {
    const Core::FeedbackClient feedback("1.1.0", "Windows 10.0.19045 (x64)", "cid", NoNetwork);
    const std::string message(2047, 'm');
    for (auto _ : state) benchmark::DoNotOptimize(feedback.BuildBody(message, 1, "me@example.com"));
}
BENCHMARK(FeedbackBody)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
