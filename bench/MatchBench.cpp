// One scan cycle's matching: 400 running executables against the profile list, with no
// profiled game running (every name is compared, the common case between games).
// Reference: the same matching when each profile name is lower-cased again for every
// process entry, the way the scan used to do it.
#include "core/games/ProcessMatch.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using Core::GameProfile;

std::vector<std::wstring> RunningNames() {
    static const wchar_t* common[] = {L"svchost.exe", L"RuntimeBroker.exe", L"explorer.exe", L"chrome.exe",
                                      L"Discord.exe", L"SearchHost.exe",    L"conhost.exe",  L"dllhost.exe"};
    std::vector<std::wstring> names;
    for (int i = 0; i < 400; ++i) {
        names.push_back(i % 2 ? std::wstring(common[i % 8]) : L"Service" + std::to_wstring(i) + L".EXE");
    }
    return names;
}

std::vector<GameProfile> Profiles(int count) {
    static const wchar_t* builtIn[] = {L"cs2.exe",         L"valorant.exe",   L"FortniteClient-Win64-Shipping.exe",
                                       L"r5apex.exe",      L"overwatch.exe",  L"RainbowSix.exe",
                                       L"dota2.exe",       L"League of Legends.exe", L"cod.exe",
                                       L"PUBG.exe",        L"RocketLeague.exe", L"eldenring.exe"};
    std::vector<GameProfile> profiles;
    for (int i = 0; i < count; ++i) {
        std::wstring process = i < 12 ? builtIn[i] : L"Game" + std::to_wstring(i) + L".exe";
        profiles.push_back({process, L"Game", 1.0});
    }
    return profiles;
}

// The earlier matcher: a fresh lower-cased copy of every profile name per process entry.
const GameProfile* MatchFoldingPerEntry(const std::vector<GameProfile>& profiles,
                                        const std::vector<std::wstring>& names) {
    for (const auto& name : names) {
        const std::wstring running = Core::FoldAsciiCase(name);
        for (const auto& profile : profiles) {
            if (Core::FoldAsciiCase(profile.process) == running) return &profile;
        }
    }
    return nullptr;
}

void BM_MatchCycle(benchmark::State& state) {
    const auto names = RunningNames();
    const auto profiles = Profiles(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Core::MatchProcessNames(profiles, names));
    state.counters["names"] = static_cast<double>(names.size());
}
BENCHMARK(BM_MatchCycle)->Arg(12)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_MatchCycleFoldingPerEntry(benchmark::State& state) {
    const auto names = RunningNames();
    const auto profiles = Profiles(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(MatchFoldingPerEntry(profiles, names));
}
BENCHMARK(BM_MatchCycleFoldingPerEntry)->Arg(12)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
