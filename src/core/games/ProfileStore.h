#pragma once
// The per-game profiles and their file, profiles.json in the program's folder (AppData.h).
//
// Threads: the list is read and edited on the main thread only; the game monitor works
// on its own copy. Loads and saves still hold one process-wide lock while they touch the
// list and the file, so two saves never interleave.
#include "core/config/StoreFile.h"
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
    // Writes the list to GetProfilesPath() atomically. A save that fails leaves the change
    // in memory; SaveFailure() tells why. Only the last save of a run may wait.
    void Save(SaveWait wait = SaveWait::No) const;

    // The same for the folder given (the program's folder in production).
    void LoadFrom(const std::wstring& folder);
    void SaveTo(const std::wstring& folder, SaveWait wait = SaveWait::No) const;

    // For the controller (main thread): why the last save wrote nothing (empty when it
    // wrote the file), and a problem to report once although saving went on.
    std::string SaveFailure() const;
    std::string TakeSaveNote() const;

    // The twelve built-in profiles, replacing the whole list.
    void ResetToDefaults();

    // How profiles.json is read, guarded and replaced (StoreFile.h); tests put a fake
    // reader into it.
    mutable StoreFile file{L"profiles.json"};
};

} // namespace Core
