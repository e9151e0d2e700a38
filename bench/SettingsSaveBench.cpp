// What a settings save costs. The interface saves after every change, slider drags
// included, on the main thread; each save writes a temporary file, flushes it to the
// disk and renames it. The in-place write (no flush, no rename) is shown for comparison.
#include "core/config/AppConfig.h"
#include "core/games/ProfileStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

class Folder {
public:
    Folder() {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() / ("quorvane-bench-" + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::wstring Wide() const { return path_.wstring(); }
    std::filesystem::path File(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void ConfigSaveAtomic(benchmark::State& state) {
    Folder folder;
    Core::AppConfig config;
    config.LoadFrom(folder.Wide());
    for (auto _ : state) {
        config.lastResolutionMs += 0.001;
        config.SaveTo(folder.Wide());
    }
}
BENCHMARK(ConfigSaveAtomic)->Unit(benchmark::kMicrosecond);

void ConfigWriteInPlace(benchmark::State& state) {
    Folder folder;
    Core::AppConfig config;
    config.LoadFrom(folder.Wide());
    config.SaveTo(folder.Wide());
    std::string text;
    {
        std::ifstream in(folder.File("config.json"), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state) {
        std::ofstream out(folder.File("config.json"), std::ios::binary | std::ios::trunc);
        out << text;
    }
}
BENCHMARK(ConfigWriteInPlace)->Unit(benchmark::kMicrosecond);

void ConfigLoad(benchmark::State& state) {
    Folder folder;
    Core::AppConfig config;
    config.LoadFrom(folder.Wide());
    config.SaveTo(folder.Wide());
    for (auto _ : state) {
        Core::AppConfig loaded;
        loaded.LoadFrom(folder.Wide());
        benchmark::DoNotOptimize(loaded.ui_windowX);
    }
}
BENCHMARK(ConfigLoad)->Unit(benchmark::kMicrosecond);

void ProfilesSaveBuiltIn(benchmark::State& state) {
    Folder folder;
    Core::ProfileStore store;
    store.ResetToDefaults();
    for (auto _ : state) store.SaveTo(folder.Wide());
}
BENCHMARK(ProfilesSaveBuiltIn)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
