#include "core/config/AppConfig.h"
#include "core/config/AppData.h"
#include "core/config/JsonFile.h"
#include "core/config/SettingKeys.h"
#include "core/config/SettingLimits.h"

#include <type_traits>

namespace Core {
namespace {

constexpr wchar_t kFileName[] = L"config.json";

} // namespace

void AppConfig::Load() { LoadFrom(GetAppDataDirectory()); }

void AppConfig::Save(SaveWait wait) const { SaveTo(GetAppDataDirectory(), wait); }

std::wstring AppConfig::GetConfigPath() { return JoinPath(GetAppDataDirectory(), kFileName); }

std::string AppConfig::SaveFailure() const { return file.FailureReason(); }

std::string AppConfig::TakeSaveNote() const { return file.TakeNote(); }

void AppConfig::LoadFrom(const std::wstring& folder) {
    std::string bytes;
    if (file.Load(folder, bytes) != StoreFile::LoadResult::Read) {
        telemetry_client_id = GenerateClientId();
        return;
    }
    // Keys in this fixed order, each assigned at once: a value of the wrong type (null
    // included) throws, which keeps the fields read before it and leaves the rest.
    const AppConfig defaults;
    try {
        const nlohmann::json doc = ReadFirstJsonValue(bytes);
        ForEachSettingKey([&](const char* key, auto field, const auto&) {
            using Value = std::remove_reference_t<decltype(this->*field)>;
            // Integers: a floating value is truncated toward zero, a boolean gives 0 or 1.
            if constexpr (std::is_same_v<Value, std::int32_t>) this->*field = ReadInt32Setting(doc, key, defaults.*field);
            else this->*field = doc.value(key, defaults.*field);
        });
    } catch (...) {
        file.Reject();
    }
    KeepWithinLimits(*this);
    if (!IsClientIdText(telemetry_client_id)) telemetry_client_id = GenerateClientId();
}

bool IsClientIdText(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

void AppConfig::SaveTo(const std::wstring& folder, SaveWait wait) const {
    try {
        // What is written: the record, with every number outside its range (NaN and
        // infinities, which JSON cannot hold, included) as its key's default.
        AppConfig record = *this;
        KeepWithinLimits(record);
        nlohmann::json doc = nlohmann::json::object();
        ForEachSettingKey([&](const char* key, auto field, const auto&) { doc[key] = record.*field; });
        file.Save(folder, JsonFileText(doc), wait);
    } catch (...) {
        // Saving is best effort: the record stays in memory and the next save tries again.
    }
}

} // namespace Core
