/*
 * Checks the benchmark page's colour and graph-scale rules, then drives the page itself. Each page
 * test installs a fresh SleepBenchmark, opens the Benchmark page and clicks through a PageDriver.
 * The assertions read state from three places: the benchmark object, the benchmarkRunning flag in
 * the saved config, and the colours each labelled region draws with.
 */
#include "AppTestSupport.h"
#include "PageDriver.h"

#include "ui/pages/BenchmarkRules.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <utility>
#include <vector>
#include <thread>

namespace {

using AppTest::AppFixture;
using AppTest::PageDriver;

// Exact float comparison is enough here, because the rules return the palette constants
// themselves.
bool SameColour(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Mean overshoot is green below 100 µs, amber below 300 and red from 300 on; jitter is stricter at
// 80 and 200.
TEST(BenchmarkRules, TileColourThresholds) {
    const struct {
        double us;
        ImVec4 mean, jitter;
    } cases[] = {
        {0.0, Ui::ColGreen, Ui::ColGreen},   {79.9, Ui::ColGreen, Ui::ColGreen}, {80.0, Ui::ColGreen, Ui::ColAmber},
        {99.9, Ui::ColGreen, Ui::ColAmber},  {100.0, Ui::ColAmber, Ui::ColAmber}, {199.9, Ui::ColAmber, Ui::ColAmber},
        {200.0, Ui::ColAmber, Ui::ColRed},   {299.9, Ui::ColAmber, Ui::ColRed},   {300.0, Ui::ColRed, Ui::ColRed},
        {5000.0, Ui::ColRed, Ui::ColRed},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameColour(Ui::OvershootColour(c.us), c.mean)) << "mean " << c.us;
        EXPECT_TRUE(SameColour(Ui::JitterColour(c.us), c.jitter)) << "jitter " << c.us;
    }
}

// The top stays at 600 while the largest sample is at most 480; above that it becomes max / 0.8,
// so a sample of 1000 gives a top of 1250.
TEST(BenchmarkRules, GraphScaleIsFixedUntilSamplesOutgrowIt) {
    const struct {
        std::vector<float> samples;
        float top;
    } cases[] = {
        {{}, 600.0f},
        {{10.0f, 479.0f, 200.0f}, 600.0f},
        {{480.0f}, 600.0f},
        {{100.0f, 1000.0f, 20.0f}, 1250.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Ui::OvershootScaleMax(c.samples), c.top);
}

class BenchmarkPage : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The fixture replaces the controller's benchmark before the first frame, so the page
        // always starts from a benchmark that has not run.
        TestAccess::Benchmark(controller) = std::make_unique<Core::SleepBenchmark>();
        ASSERT_TRUE(InitImGui());
        CurrentPage() = Ui::Page::Benchmark;
        driver.Frame();
    }

    // The control card's button is its first item: at the card's left padding (14), its row
    // centred in the 60-pixel card.
    ImVec2 ButtonPoint() {
        const ImGuiWindow* card = PageDriver::Child("##bc");
        return card != nullptr ? ImVec2{card->Pos.x + 14 + 30, card->Pos.y + 30} : ImVec2{-1, -1};
    }

    bool SavedRunning() { return nlohmann::json::parse(ConfigFile()).at("benchmarkRunning").get<bool>(); }

    PageDriver driver{app};
};

TEST_F(BenchmarkPage, StartAndStopFlipTheSavedFlagAndReportIt) {
    std::vector<std::pair<std::string, nlohmann::json>> events;
    controller.SetEventObserver([&](const std::string& name, const nlohmann::json& params) {
        events.emplace_back(name, params);
    });
    EXPECT_TRUE(PageDriver::UsesColour("##bc", Ui::ColGreen)) << "the green Start Monitor button";
    driver.Click(ButtonPoint());
    EXPECT_TRUE(TestAccess::Benchmark(controller)->IsRunning());
    EXPECT_TRUE(SavedRunning());

    // Moving the mouse off the button first keeps its hover colour from hiding the plain colour
    // that the check looks for.
    driver.MoveTo({5, 5}); // off the button, which shows its plain colour again
    EXPECT_TRUE(PageDriver::UsesColour("##bc", Ui::ColRed)) << "the red Stop Monitor button";
    driver.Click(ButtonPoint());
    EXPECT_FALSE(TestAccess::Benchmark(controller)->IsRunning());
    EXPECT_FALSE(SavedRunning());

    driver.MoveTo({5, 5});
    EXPECT_FALSE(PageDriver::UsesColour("##bc", Ui::ColRed));
    EXPECT_TRUE(PageDriver::UsesColour("##bc", Ui::ColGreen));
    // The observer should see exactly one event per click, with no parameters and nothing else
    // from the controller.
    const std::vector<std::pair<std::string, nlohmann::json>> expected = {{"benchmark_started", nullptr},
                                                                          {"benchmark_stopped", nullptr}};
    EXPECT_EQ(events, expected);
}

TEST_F(BenchmarkPage, TilesAndGraphShowTheLastRunAfterAStop) {
    EXPECT_TRUE(PageDriver::Drawn("##bt0") && PageDriver::Drawn("##bt3"));
    TestAccess::Benchmark(controller)->Start(1.0);
    // Real sleeps on the worker: wait for a few samples, however slow the machine.
    for (int i = 0; i < 2000 && TestAccess::Benchmark(controller)->GetStats().sampleCount < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    TestAccess::Benchmark(controller)->Stop();
    driver.Frame();
    const Core::BenchmarkStats stats = TestAccess::Benchmark(controller)->GetStats();
    ASSERT_GE(stats.sampleCount, 3u);
    // After Stop the tiles keep the colours of the last run's statistics instead of going back to
    // their empty look.
    EXPECT_TRUE(PageDriver::UsesColour("##bt0", Ui::OvershootColour(stats.meanUs)));
    EXPECT_TRUE(PageDriver::UsesColour("##bt1", Ui::JitterColour(stats.jitterUs)));
    EXPECT_TRUE(PageDriver::UsesColour("##bgraph", Ui::ColBgDeep)) << "the plot frame, not the hint";
}

// With no samples the graph region draws only the dim hint text and never the deep plot
// background.
TEST_F(BenchmarkPage, WithoutSamplesTheGraphShowsTheHint) {
    EXPECT_TRUE(PageDriver::Drawn("##bgraph"));
    EXPECT_FALSE(PageDriver::UsesColour("##bgraph", Ui::ColBgDeep));
    EXPECT_TRUE(PageDriver::UsesColour("##bgraph", Ui::ColTextDim));
}

} // namespace
