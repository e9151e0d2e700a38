#include "core/games/ProcessMatch.h"

namespace Core {

namespace {

wchar_t FoldUnit(wchar_t unit) { return (unit >= L'A' && unit <= L'Z') ? unit - L'A' + L'a' : unit; }

// Equal after folding the running name; `folded` is already folded.
bool EqualsFolded(std::wstring_view name, const std::wstring& folded) {
    if (name.size() != folded.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (FoldUnit(name[i]) != folded[i]) return false;
    }
    return true;
}

} // namespace

std::wstring FoldAsciiCase(std::wstring_view text) {
    std::wstring out(text);
    for (auto& unit : out) unit = FoldUnit(unit);
    return out;
}

const GameProfile* MatchProcessNames(const std::vector<GameProfile>& profiles,
                                     const std::vector<std::wstring>& processNames) {
    if (profiles.empty()) return nullptr;
    // Each profile's name is folded once per call (one scan cycle), not once per process.
    std::vector<std::wstring> folded;
    folded.reserve(profiles.size());
    for (const auto& profile : profiles) folded.push_back(FoldAsciiCase(profile.process));

    for (const auto& name : processNames) {
        for (size_t i = 0; i < folded.size(); ++i) {
            if (EqualsFolded(name, folded[i])) return &profiles[i];
        }
    }
    return nullptr;
}

} // namespace Core
