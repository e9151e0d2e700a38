#include "core/config/JsonFile.h"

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

} // namespace Core
