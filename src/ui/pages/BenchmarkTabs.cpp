// The Benchmark page: the live Sleep(1) monitor, the effect check (does the request reach
// a game that never asks?) and the best-resolution search, one tab each.
#include "ui/Theme.h"
#include "ui/pages/Pages.h"

namespace Ui {
namespace {
constexpr int kBenchmarkTabs = 3;
} // namespace

void DrawBenchmark(Controller& controller, int& benchmarkTab, int& sweepProfile) {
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
    case 1: DrawEffectCheck(controller); break;
    case 2: DrawResolutionSweep(controller, sweepProfile); break;
    default: DrawBenchmarkLive(controller); break;
    }
}

} // namespace Ui
