#include "core/games/ProfileStore.h"
#include "core/config/AppData.h"
#include "core/config/JsonFile.h"
#include "core/config/SettingLimits.h"
#include "core/text/TextConvert.h"

#include <mutex>

namespace Core {
namespace {

constexpr wchar_t kFileName[] = L"profiles.json";

std::mutex& StoreMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::wstring ProfileStore::GetProfilesPath() { return JoinPath(GetAppDataDirectory(), kFileName); }

void ProfileStore::Load() { LoadFrom(GetAppDataDirectory()); }

void ProfileStore::Save(SaveWait wait) const { SaveTo(GetAppDataDirectory(), wait); }

std::string ProfileStore::SaveFailure() const {
    const std::lock_guard<std::mutex> hold(StoreMutex());
    return file.FailureReason();
}

std::string ProfileStore::TakeSaveNote() const {
    const std::lock_guard<std::mutex> hold(StoreMutex());
    return file.TakeNote();
}

void ProfileStore::ResetToDefaults() {
    profiles = {
        {L"cs2.exe", L"Counter-Strike 2", 0.5},
        {L"valorant-win64-shipping.exe", L"Valorant", 0.5},
        {L"fortniteclient-win64-shipping.exe", L"Fortnite", 0.5},
        {L"r5apex.exe", L"Apex Legends", 0.5},
        {L"overwatch.exe", L"Overwatch 2", 0.5},
        {L"cod.exe", L"Call of Duty", 0.5},
        {L"modernwarfare.exe", L"Modern Warfare", 0.5},
        {L"starcraft2.exe", L"StarCraft II", 1.0},
        {L"lotusclient-win64-shipping.exe", L"XDefiant", 0.5},
        {L"battlebit-win64-shipping.exe", L"BattleBit", 0.5},
        {L"paladins.exe", L"Paladins", 1.0},
        {L"dota2.exe", L"Dota 2", 1.0},
    };
}

void ProfileStore::LoadFrom(const std::wstring& folder) {
    const std::lock_guard<std::mutex> hold(StoreMutex());
    std::string bytes;
    if (file.Load(folder, bytes) != StoreFile::LoadResult::Read) {
        ResetToDefaults();
        return;
    }
    try {
        const nlohmann::json doc = ReadFirstJsonValue(bytes);
        profiles.clear();
        // Iterating a JSON value walks an array's elements, an object's member values in
        // key order, nothing for null, and any other value once, as one element. An
        // element that is not an object, or a member of the wrong type (null included),
        // throws and rejects the whole file.
        for (const nlohmann::json& entry : doc) {
            GameProfile profile;
            profile.process = Utf8ToWide(entry.value("process", std::string()));
            profile.name = Utf8ToWide(entry.value("name", std::string()));
            // Kept as the file has it (clamped only when applied); not a finite number: missing.
            profile.resMs = ProfileResolutionAsKept(entry.value("resMs", kDefaultProfileResMs));
            if (!profile.process.empty()) profiles.push_back(std::move(profile));
        }
    } catch (...) {
        file.Reject();
        ResetToDefaults();
    }
}

void ProfileStore::SaveTo(const std::wstring& folder, SaveWait wait) const {
    const std::lock_guard<std::mutex> hold(StoreMutex());
    try {
        nlohmann::json doc = nlohmann::json::array();
        for (const GameProfile& profile : profiles) {
            doc.push_back({{"process", WideToUtf8(profile.process)},
                           {"name", WideToUtf8(profile.name)},
                           {"resMs", ProfileResolutionAsKept(profile.resMs)}});
        }
        file.Save(folder, JsonFileText(doc), wait);
    } catch (...) {
        // Saving is best effort: the list stays in memory and the next save tries again.
    }
}

} // namespace Core
