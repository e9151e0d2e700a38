// What one process-scan cycle costs on Windows (or Wine): the Tool Help snapshot with its
// enumeration, next to matching 400 names against 12 and 200 profiles. Prints medians
// of many runs; the machine is shared, so compare the figures as ratios.
#include "core/games/ProcessMatch.h"
#include "core/games/ProcessScan.h"
#include "core/os/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Median, 10th and 90th percentile of one measured body, in microseconds.
struct Figures {
    double medianUs;
    double p10Us;
    double p90Us;
};

// One untimed call runs first, then each timed call converts counter ticks to microseconds as
// ticks × 1e6 / frequency; 2500 ticks at 10 MHz gives 250 us. After sorting, 200 runs take indices
// 100, 20 and 180.
Figures Measure(int runs, const std::function<void()>& body) {
    const double frequency = Core::CounterFrequency();
    std::vector<double> us;
    us.reserve(static_cast<size_t>(runs));
    body(); // warm-up: first-call costs are not part of a cycle
    for (int i = 0; i < runs; ++i) {
        const auto before = Core::ReadCounter();
        body();
        const auto after = Core::ReadCounter();
        us.push_back(static_cast<double>(after - before) * 1e6 / frequency);
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() / 10], us[us.size() * 9 / 10]};
}

// Every name has the form GameN.exe, which never equals the ServiceN.EXE names below, so no match
// is found and every name is compared against every profile.
std::vector<Core::GameProfile> Profiles(int count) {
    std::vector<Core::GameProfile> profiles;
    for (int i = 0; i < count; ++i) profiles.push_back({L"Game" + std::to_wstring(i) + L".exe", L"Game", 1.0});
    return profiles;
}

void Print(const char* what, const Figures& f) {
    std::printf("%-44s median %9.2f us   p10 %9.2f us   p90 %9.2f us\n", what, f.medianUs, f.p10Us, f.p90Us);
}

} // namespace

int main(int argc, char** argv) {
    // Runs are clamped to at least 10, which keeps the vector in Measure non-empty and its p10
    // index above 0. The default is 200.
    const int runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;

    std::vector<std::wstring> live;
    // Listed once outside the timing, only so that the process count can be printed.
    Core::ListProcessNames(live);
    const Figures snapshot = Measure(runs, [] {
        // A fresh vector is built on each call, so its allocation is part of the measured cycle.
        std::vector<std::wstring> names;
        Core::ListProcessNames(names);
    });

    std::vector<std::wstring> names;
    for (int i = 0; i < 400; ++i) names.push_back(L"Service" + std::to_wstring(i) + L".EXE");
    const auto twelve = Profiles(12);
    const auto twoHundred = Profiles(200);
    const Figures match12 = Measure(runs, [&] { (void)Core::MatchProcessNames(twelve, names); });
    const Figures match200 = Measure(runs, [&] { (void)Core::MatchProcessNames(twoHundred, names); });

    std::printf("%d runs; %zu processes in the snapshot\n", runs, live.size());
    Print("snapshot + enumeration", snapshot);
    Print("matching 400 names x 12 profiles", match12);
    Print("matching 400 names x 200 profiles", match200);
    // Ratios of medians, which hold up better on a shared machine than the absolute figures do.
    std::printf("matching / snapshot (medians): %.3f with 12 profiles, %.3f with 200\n",
                match12.medianUs / snapshot.medianUs, match200.medianUs / snapshot.medianUs);
    return 0;
}
