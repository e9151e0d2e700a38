// The Benchmark page: the live Sleep(1) monitor, the effect check (does the request reach
// a game that never asks?) and the best-resolution search, one tab each.
#include "app/App.h"
#include "ui/Theme.h"

using namespace Ui;

namespace {
constexpr int kBenchmarkTabs = 3;
} // namespace

void App::DrawBenchmark() {
    if (ImGui::BeginTabBar("##benchtabs")) {
        const char* labels[] = {"Live Monitor", "Effect Check", "Best Resolution"};
        for (int i = 0; i < kBenchmarkTabs; ++i) {
            if (ImGui::BeginTabItem(labels[i])) {
                benchmarkTab = i;
                ImGui::EndTabItem();
            }
        }
        ImGui::EndTabBar();
    }
    switch (benchmarkTab) {
    case 1: DrawEffectCheck(); break;
    case 2: DrawResolutionSweep(); break;
    default: DrawBenchmarkLive(); break;
    }
}
