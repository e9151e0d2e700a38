#pragma once
// What the kill test's child writes in each round, and how the parent reads the round
// back: config.json carries it in the client id (a GUID ending in the round's number, as
// only a GUID is kept at load: "00000000-0000-4000-8000-<n in 12 digits>"), profiles.json in the
// name of its first profile ("Round <n>"). The list's length changes from round to
// round, so that a file cut short or mixed from two rounds cannot pass for a whole one.
#include "core/config/AppConfig.h"
#include "core/games/ProfileStore.h"

#include <string>

namespace SaveRounds {

inline constexpr char kRoundIdPrefix[] = "00000000-0000-4000-8000-";

inline void Fill(Core::AppConfig& config, long round) {
    const std::string digits = std::to_string(round);
    config.telemetry_client_id = kRoundIdPrefix + std::string(12 - digits.size(), '0') + digits;
    config.benchmarkRunning = round % 2 == 1;
}

inline void Fill(Core::ProfileStore& store, long round) {
    store.profiles.clear();
    const int count = 10 + static_cast<int>(round % 7);
    for (int i = 0; i < count; ++i) {
        const std::wstring name = i == 0 ? L"Round " + std::to_wstring(round) : L"Game " + std::to_wstring(i);
        store.profiles.push_back({L"game" + std::to_wstring(i) + L".exe", name, i % 2 ? 0.5 : 1.0});
    }
}

// 0 when the record holds no round (no file was written yet); -1 when it is not one of ours.
inline long RoundOf(const Core::AppConfig& config) {
    const std::string& id = config.telemetry_client_id;
    if (id.size() != 36 || id.rfind(kRoundIdPrefix, 0) != 0)
        return 0;
    return std::stol(id.substr(24));
}

inline long RoundOf(const Core::ProfileStore& store) {
    if (store.profiles.empty())
        return -1;
    const std::wstring& name = store.profiles.front().name;
    if (name.rfind(L"Round ", 0) != 0)
        return 0;
    return std::stol(name.substr(6));
}

} // namespace SaveRounds
