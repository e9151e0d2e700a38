// profiles.json as any bytes: the load never crashes, keeps no entry without a process or
// with a resolution that is not a finite number, and what Save writes loads back to the same list.
#include "FuzzSupport.h"

#include "core/config/SettingLimits.h"
#include "core/games/ProfileStore.h"

#include <cmath>
#include <cstdint>

namespace {

bool SameList(const std::vector<Core::GameProfile>& a, const std::vector<Core::GameProfile>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].process != b[i].process || a[i].name != b[i].name || a[i].resMs != b[i].resMs)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = Fuzz::ScratchFolder();
    Fuzz::WriteScratchFile(folder / "profiles.json", data, size);

    Core::ProfileStore loaded;
    loaded.LoadFrom(folder.wstring());
    for (const Core::GameProfile& p : loaded.profiles) {
        Fuzz::Require(!p.process.empty(), "every profile names a process");
        Fuzz::Require(std::isfinite(p.resMs), "every resolution a finite number");
    }

    loaded.SaveTo(folder.wstring());
    Core::ProfileStore reread;
    reread.LoadFrom(folder.wstring());
    Fuzz::Require(SameList(loaded.profiles, reread.profiles), "a saved list loads back unchanged");
    return 0;
}
