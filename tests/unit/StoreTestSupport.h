/*
 * Gives the settings-file tests real files in a private folder and the exact bytes expected on
 * disk. TempFolder makes a uniquely named folder under the system temporary folder and deletes it
 * when destroyed. Tests place files through File(), under Path(), so everything a store writes
 * lands in one folder that OtherEntries can scan for leftovers. ReadBytes and WriteBytes move raw
 * bytes in binary mode. DefaultConfigText and BuiltInProfilesText give the byte-exact output
 * expected from the default settings, and IsGuidText checks the format of a generated client id.
 */
#pragma once
// Shared by the settings-file tests (native and under Wine): a throwaway folder with
// real files, and the exact bytes the program must write.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

namespace StoreTest {

// A fresh folder under the system's temporary folder, removed with everything in it.
// `Folder()` names its "Quorvane" sub-folder, which does not exist yet: the stores
// create it themselves.
class TempFolder {
public:
    TempFolder() {
        std::random_device device;
        std::ostringstream name;
        // Two draws from random_device, printed in hex, name the folder, so tests running at the
        // same time are unlikely to share one.
        name << "quorvane-test-" << std::hex << device() << device();
        base_ = std::filesystem::temp_directory_path() / name.str();
        // Only base_ is created. The sub-folder from Path() is left for the stores or WriteBytes
        // to make.
        std::filesystem::create_directories(base_);
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(base_, ignored);
    }
    // Copies are deleted so that two objects never own, and remove, the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Base() const { return base_; }
    std::filesystem::path Path() const { return base_ / "Quorvane"; }
    // The same path as a wide string, which is the form the stores' LoadFrom, SaveTo, Load and
    // Save take.
    std::wstring Folder() const { return Path().wstring(); }
    std::filesystem::path File(const char* name) const { return Path() / name; }

private:
    std::filesystem::path base_;
};

// Empty when the file cannot be read.
inline std::string ReadBytes(const std::filesystem::path& file) {
    std::error_code error;
    // The size is taken before opening. A missing file sets `error`, so a missing file and an
    // empty one both come back as "".
    const auto size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in) return {};
    // The buffer is sized to the file first, so read fills exactly that many bytes.
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    // Creates missing parents, so writing "config.json.bad/inside" leaves a folder named
    // config.json.bad.
    std::filesystem::create_directories(file.parent_path());
    // trunc makes shorter content fully replace what was there before.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Names in `folder` other than the expected ones: a left-over temporary file shows here.
inline std::string OtherEntries(const std::filesystem::path& folder, std::initializer_list<std::string> expected) {
    std::string others;
    // Not recursive: entries inside sub-folders are not listed. The iterator throws
    // std::filesystem::filesystem_error if `folder` does not exist.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        bool known = false;
        for (const auto& e : expected) known = known || e == name;
        // Each unexpected name is followed by a space, so an empty result means nothing unexpected
        // was found.
        if (!known) others += name + " ";
    }
    return others;
}

inline bool IsGuidText(const std::string& id) {
    // The expected form is 36 characters with dashes at 8, 13, 18 and 23 and upper-case hex
    // everywhere else, so lower-case digits fail.
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

inline std::string DefaultConfigText(const std::string& clientId) {
    // Keys in sorted order, four-space indent, CRLF line ends and no final newline. Only the
    // client id changes from run to run.
    return "{\r\n"
           "    \"autoMode_enabled\": false,\r\n"
           "    \"autoMode_gameResMs\": 0.5,\r\n"
           "    \"autoMode_idleResMs\": 1.0,\r\n"
           "    \"autoMode_windowFocusMode\": false,\r\n"
           "    \"autoStart\": false,\r\n"
           "    \"benchmarkRunning\": false,\r\n"
           "    \"checkUpdatesOnStartup\": true,\r\n"
           "    \"lastResolutionMs\": 1.0,\r\n"
           "    \"power_releaseOnBattery\": false,\r\n"
           "    \"sweep_fromMs\": 0.5,\r\n"
           "    \"sweep_samples\": 200,\r\n"
           "    \"sweep_settleMs\": 250,\r\n"
           "    \"sweep_stepMs\": 0.01,\r\n"
           "    \"sweep_toMs\": 0.6,\r\n"
           "    \"telemetry_client_id\": \"" +
           clientId +
           "\",\r\n"
           "    \"telemetry_enabled\": true,\r\n"
           "    \"ui_minimizeToTray\": true,\r\n"
           "    \"ui_showInTaskbar\": true,\r\n"
           "    \"ui_startMinimized\": false,\r\n"
           "    \"ui_windowX\": -1,\r\n"
           "    \"ui_windowY\": -1\r\n"
           "}";
}

inline const char* BuiltInProfilesText() {
    // Each profile's keys come out in the order name, process, resMs, with the same indent and
    // CRLF line ends as the config text.
    return "[\r\n"
           "    {\r\n        \"name\": \"Counter-Strike 2\",\r\n        \"process\": \"cs2.exe\",\r\n"
           "        \"resMs\": 0.5\r\n    },\r\n"
           "    {\r\n        \"name\": \"Valorant\",\r\n        \"process\": \"valorant-win64-shipping.exe\",\r\n"
           "        \"resMs\": 0.5\r\n    },\r\n"
           "    {\r\n        \"name\": \"Fortnite\",\r\n"
           "        \"process\": \"fortniteclient-win64-shipping.exe\",\r\n"
           "        \"resMs\": 0.5\r\n    },\r\n"
           "    {\r\n        \"name\": \"Apex Legends\",\r\n        \"process\": \"r5apex.exe\",\r\n"
           "        \"resMs\": 0.5\r\n    },\r\n"
           "    {\r\n        \"name\": \"Overwatch 2\",\r\n        \"process\": \"overwatch.exe\",\r\n"
           "        \"resMs\": 0.5\r\n    },\r\n"
           "    {\r\n        \"name\": \"Call of Duty\",\r\n        \"process\": \"cod.exe\",\r\n"
           "        \"resMs\": 0.5\r\n    },\r\n"
           "    {\r\n        \"name\": \"Modern Warfare\",\r\n        \"process\": \"modernwarfare.exe\",\r\n"
           "        \"resMs\": 0.5\r\n    },\r\n"
           "    {\r\n        \"name\": \"StarCraft II\",\r\n        \"process\": \"starcraft2.exe\",\r\n"
           "        \"resMs\": 1.0\r\n    },\r\n"
           "    {\r\n        \"name\": \"XDefiant\",\r\n        \"process\": \"lotusclient-win64-shipping.exe\",\r\n"
           "        \"resMs\": 0.5\r\n    },\r\n"
           "    {\r\n        \"name\": \"BattleBit\",\r\n        \"process\": \"battlebit-win64-shipping.exe\",\r\n"
           "        \"resMs\": 0.5\r\n    },\r\n"
           "    {\r\n        \"name\": \"Paladins\",\r\n        \"process\": \"paladins.exe\",\r\n"
           "        \"resMs\": 1.0\r\n    },\r\n"
           "    {\r\n        \"name\": \"Dota 2\",\r\n        \"process\": \"dota2.exe\",\r\n"
           "        \"resMs\": 1.0\r\n    }\r\n"
           "]";
}

} // namespace StoreTest
