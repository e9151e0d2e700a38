#pragma once
// What config.json and profiles.json have in common: how their text is laid out and
// read. How the files themselves are read and replaced: StoreFile.h.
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

} // namespace Core
