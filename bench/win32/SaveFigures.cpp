// What a settings save and a start-up load cost under Windows (or Wine) when the file is
// in trouble: held by another program, rejected with no room for its .bad copy, or far
// too large. A save runs on the interface thread, so its cost is a frame's delay.
// Prints medians of many runs; the machine is shared, so compare figures as ratios.
#include "core/config/AppConfig.h"
#include "core/os/Clock.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

double MedianMs(int runs, const std::function<void()>& body) {
    const double frequency = Core::CounterFrequency();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto before = Core::ReadCounter();
        body();
        ms.push_back(static_cast<double>(Core::ReadCounter() - before) * 1000.0 / frequency);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

int main() {
    const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                       ("quorvane-save-figures-" + std::to_string(GetCurrentProcessId()));
    const std::filesystem::path folder = base / "Quorvane";
    std::filesystem::create_directories(folder);
    const std::wstring wide = folder.wstring();
    const std::wstring configPath = (folder / "config.json").wstring();

    Core::AppConfig config;
    config.LoadFrom(wide);
    config.SaveTo(wide);
    std::printf("save, nothing in the way:            %8.3f ms\n",
                MedianMs(50, [&] { config.SaveTo(wide); }));

    // Another program holds config.json without sharing it for deletion.
    HANDLE holder = CreateFileW(configPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::printf("save, file held by another program:  %8.3f ms\n",
                MedianMs(20, [&] { config.SaveTo(wide); }));
    CloseHandle(holder);

    // A rejected file whose .bad copy cannot be written (a folder has its name).
    Write(folder / "config.json", "{ cut sho");
    std::filesystem::create_directories(folder / "config.json.bad" / "inside");
    Core::AppConfig rejected;
    rejected.LoadFrom(wide);
    std::printf("save after a rejected load, no .bad: %8.3f ms (first save)\n",
                MedianMs(1, [&] { rejected.SaveTo(wide); }));
    std::printf("                                     %8.3f ms (later saves)\n",
                MedianMs(20, [&] { rejected.SaveTo(wide); }));
    std::filesystem::remove_all(folder / "config.json.bad");

    // Start-up loads: a file held throughout, and one of 2 MiB.
    holder = CreateFileW(configPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    std::printf("load, file held throughout:          %8.3f ms\n", MedianMs(1, [&] {
                    Core::AppConfig held;
                    held.LoadFrom(wide);
                }));
    CloseHandle(holder);
    Write(folder / "config.json", "{" + std::string(2 * 1024 * 1024, ' ') + "}");
    std::printf("load, 2 MiB file:                    %8.3f ms\n", MedianMs(5, [&] {
                    Core::AppConfig big;
                    big.LoadFrom(wide);
                }));
    std::filesystem::remove_all(base);
    return 0;
}
