#include "core/config/JsonFile.h"
#include "core/config/AppData.h"
#include "core/config/AtomicFile.h"

#include <sstream>

namespace Core {

std::string JsonFileText(const nlohmann::json& document) {
    const std::string text = document.dump(4);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // dump escapes line breaks inside strings, so every '\n' here is a line end.
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

nlohmann::json ReadFirstJsonValue(const std::string& bytes) {
    std::istringstream stream(bytes);
    nlohmann::json document;
    stream >> document;
    return document;
}

bool KeepRejectedFile(const std::wstring& path) {
    std::string bytes;
    const FileResult read = ReadFileBytes(path, bytes);
    if (!read) return read.notFound;
    // Written atomically too, so a crash never leaves half a copy in place of an older one.
    return WriteFileAtomic(path + L".bad", bytes).ok;
}

void SaveJsonFile(const std::wstring& folder, const wchar_t* fileName, const nlohmann::json& document,
                  bool& keepRejected) {
    const std::string text = JsonFileText(document);
    CreateAppDataDirectory(folder);
    const std::wstring path = JoinPath(folder, fileName);
    if (keepRejected) {
        if (!KeepRejectedFile(path)) return; // the user's file stays until a copy exists
        keepRejected = false;
    }
    WriteFileAtomic(path, text);
}

} // namespace Core
