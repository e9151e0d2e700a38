#include "core/command/CommandStatus.h"

#include "core/config/AppData.h"
#include "core/config/AtomicFile.h"
#include "core/config/JsonFile.h"
#include "core/config/StoreFile.h"
#include "core/timer/TimerUnits.h"

#include <nlohmann/json.hpp>

namespace Core {

std::string FormatStatusJson(const TimerStatus& status) {
    const auto ms = [&status](std::uint32_t units) -> nlohmann::ordered_json {
        if (!status.queried)
            return nullptr;
        return UnitsToMs(units);
    };
    nlohmann::ordered_json line;
    line["version"] = status.version;
    line["running"] = status.running;
    line["currentMs"] = ms(status.currentUnits);
    line["finestMs"] = ms(status.finestUnits);
    line["coarsestMs"] = ms(status.coarsestUnits);
    line["requestHeld"] = status.requestHeld;
    line["requestMs"] = status.requestHeld ? nlohmann::ordered_json(UnitsToMs(status.requestUnits)) : nullptr;
    line["gamingMode"] = status.gamingMode;
    line["game"] = status.game ? nlohmann::ordered_json(*status.game) : nullptr;
    line["setByAnotherProgram"] =
        SetByAnotherProgram(status.queried, status.requestHeld, status.currentUnits, status.coarsestUnits);
    // A game's name is whatever its profile says: never let bad UTF-8 throw here. Scripts
    // read the line (CommandOutput.h): other characters than ASCII go as \u escapes, which
    // keep the name exact.
    return line.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

bool QueryTimerInto(TimerResolution::QueryFn query, TimerStatus& status) {
    std::uint32_t coarsest = 0, finest = 0, current = 0;
    if (query == nullptr || query(&coarsest, &finest, &current) != 0)
        return false;
    status.queried = true;
    status.coarsestUnits = coarsest;
    status.finestUnits = finest;
    status.currentUnits = current;
    return true;
}

bool StoredGamingMode(const std::wstring& folder) {
    std::string bytes;
    if (!ReadFileBytes(JoinPath(folder, L"config.json"), bytes, StoreFile::kMaxBytes))
        return false;
    try {
        const nlohmann::json doc = ReadFirstJsonValue(bytes);
        const auto it = doc.find("autoMode_enabled");
        return it != doc.end() && it->is_boolean() && it->get<bool>();
    } catch (...) {
        return false; // not a JSON document: the program would start with the default
    }
}

} // namespace Core
