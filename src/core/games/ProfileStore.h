#pragma once
// The per-game profiles and their file, profiles.json in the program's folder (AppData.h).
//
// Threads: the list is read and edited on the main thread only; the game monitor works
// on its own copy. Loads and saves still hold one process-wide lock while they touch the
// list and the file, so two saves never interleave.
#include "core/games/GameProfile.h"

#include <string>
#include <vector>

namespace Core {

class ProfileStore {
public:
    // File order = display order. Duplicates are allowed; the scan uses the first.
    std::vector<GameProfile> profiles;

    static std::wstring GetProfilesPath();

    // Replaces the list from GetProfilesPath(): the built-in list when the file is
    // missing or any entry has the wrong shape. Never throws and never writes the file.
    void Load();
    // Writes the list to GetProfilesPath() atomically; failures are silent.
    void Save() const;

    // The same for the folder given (the program's folder in production).
    void LoadFrom(const std::wstring& folder);
    void SaveTo(const std::wstring& folder) const;

    // The twelve built-in profiles, replacing the whole list.
    void ResetToDefaults();

private:
    // Set when the last load rejected an existing file: the next save keeps that file as
    // profiles.json.bad before replacing it, so the user's list is not lost.
    mutable bool keepRejectedFile = false;
};

} // namespace Core
