#pragma once
// What config.json and profiles.json have in common: how their text is laid out and
// read, and how a file that failed to load is kept before it is overwritten.
#include <nlohmann/json.hpp>

#include <string>

namespace Core {

// dump(4) (keys in ascending byte order, four-space indent, UTF-8 unescaped) with every
// line break as CR LF and no final newline, so that every build writes the same bytes
// as a Windows text-mode stream would. Throws what dump throws (invalid UTF-8).
std::string JsonFileText(const nlohmann::json& document);

// Reads the first complete JSON value of `bytes`, as stream extraction does: whatever
// follows that value is not examined. Throws the library's parse error.
nlohmann::json ReadFirstJsonValue(const std::string& bytes);

// Before a file that failed to load is replaced, keeps it beside itself as
// `path` + ".bad" (replacing an older one: the latest failure wins). True when the copy
// was kept or there is nothing to keep (the file is gone); false when a copy was needed
// but could not be written, in which case the caller must not replace the file.
bool KeepRejectedFile(const std::wstring& path);

// Writes `document` as folder\fileName (creating the folder's last level) atomically.
// When keepRejected is set, the file there is first kept as .bad; the flag is cleared
// once that copy exists, and nothing is written while it cannot be made. Throws what
// JsonFileText throws.
void SaveJsonFile(const std::wstring& folder, const wchar_t* fileName, const nlohmann::json& document,
                  bool& keepRejected);

} // namespace Core
