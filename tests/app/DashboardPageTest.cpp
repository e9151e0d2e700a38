/*
 * Checks the dashboard's pure rules and then the page itself, with frames built through a
 * PageDriver. ResolutionLevel puts a resolution on a 0-to-1 scale between the coarsest and finest
 * values, and LevelColour turns that level into a colour. ModeSelected picks the mode card that
 * matches what the kernel reports, and PrecisionHistory keeps the sampled levels for the graph.
 * The page tests infer which card is selected from the colours it draws, then check clicks,
 * refusals, failed queries and overlapping windows against the fake kernel and the saved config.
 */
#include "AppTestSupport.h"
#include "PageDriver.h"
#include "ui/ItemProbe.h"

#include "ui/pages/DashboardRules.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using AppTest::AppFixture;
using AppTest::kernel;
using AppTest::PageDriver;

bool SameColour(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// The level is (coarsest − units) / (coarsest − finest), clamped to 0..1: 1.0 ms is 10000 units,
// giving 146250 / 151250 = 14.625 / 15.125.
TEST(DashboardRules, LevelLiesBetweenCoarsestAndFinest) {
    const struct {
        double ms;
        std::uint32_t coarsest, finest;
        float level;
    } cases[] = {
        {15.625, 156250, 5000, 0.0f},
        {0.5, 156250, 5000, 1.0f},
        {1.0, 156250, 5000, 14.625f / 15.125f},
        {8.0625, 156250, 5000, 0.5f},
        {20.0, 156250, 5000, 0.0f},  // coarser than the coarsest: bottom edge
        {0.25, 156250, 5000, 1.0f},  // finer than the finest: top edge
        {1.0, 10000, 10000, 0.0f},   // one value for both: no scale, level 0
        {1.0, 0, 0, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Ui::ResolutionLevel(c.ms, c.coarsest, c.finest), c.level, 1e-6f)
            << c.ms << " ms in " << c.coarsest << ".." << c.finest;
}

// The cases fix only these points: 0.66 and above is green, 0.65 down to 0.31 amber, and 0.3 or
// less red.
TEST(DashboardRules, LevelColourThresholds) {
    const struct {
        float level;
        ImVec4 colour;
    } cases[] = {{1.0f, Ui::ColGreen}, {0.66f, Ui::ColGreen}, {0.65f, Ui::ColAmber}, {0.31f, Ui::ColAmber},
                 {0.3f, Ui::ColRed},   {0.0f, Ui::ColRed}};
    for (const auto& c : cases) EXPECT_TRUE(SameColour(Ui::LevelColour(c.level), c.colour)) << c.level;
}

// A preset card is selected only when the sample is valid, a request is held and the reported
// units are close to the preset's (4883 counts as 0.5 ms, 5900 does not). DEFAULT (-1.0) is
// selected only when the sample is valid and nothing is held.
TEST(DashboardRules, ModeSelection) {
    const struct {
        double modeMs;
        bool valid, held;
        std::uint32_t current;
        bool selected;
    } cases[] = {
        {0.5, true, true, 5000, true},   {0.5, true, true, 4883, true}, // rounded by the system
        {0.5, true, true, 5900, false},  {1.0, true, true, 10000, true},
        {1.0, true, true, 5000, false},  {0.5, true, false, 5000, false}, // another program holds it
        {-1.0, true, false, 5000, true}, {-1.0, true, true, 156250, false},
        {-1.0, false, false, 0, false},  {0.5, false, true, 5000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ui::ModeSelected(c.modeMs, c.valid, c.held, c.current), c.selected)
            << c.modeMs << " valid " << c.valid << " held " << c.held << " current " << c.current;
}

// Samples less than 80 ms after the last accepted one are dropped. After a full turn At(kCount −
// 1) is 119 / 200, which puts kCount at 120, with At(0) the oldest sample.
TEST(PrecisionHistory, SamplesEvery80MsNewestLast) {
    Ui::PrecisionHistory h;
    for (std::uint32_t i = 0; i < Ui::PrecisionHistory::kCount; ++i) EXPECT_EQ(h.At(i), 0.0f);
    EXPECT_TRUE(h.Sample(1000, 0.25f));
    EXPECT_FALSE(h.Sample(1079, 0.5f)); // too soon
    EXPECT_TRUE(h.Sample(1080, 0.75f));
    EXPECT_EQ(h.At(Ui::PrecisionHistory::kCount - 1), 0.75f);
    EXPECT_EQ(h.At(Ui::PrecisionHistory::kCount - 2), 0.25f);
    EXPECT_EQ(h.At(0), 0.0f);
    // After a full turn the oldest sample is the first one written after the wrap.
    for (std::uint32_t i = 0; i < Ui::PrecisionHistory::kCount; ++i) h.Sample(2000 + 80 * i, i / 200.0f);
    EXPECT_EQ(h.At(0), 0.0f / 200.0f);
    EXPECT_EQ(h.At(Ui::PrecisionHistory::kCount - 1), 119 / 200.0f);
}

class DashboardPage : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        CurrentPage() = Ui::Page::Dashboard;
        driver.Frame(); // the cards exist from here on
    }

    // Index of the selected mode card in the last frame, -1 for none; fails on several.
    int SelectedCard() {
        int selected = -1;
        for (int i = 0; i < 4; ++i) {
            const char* id = Ui::kPerformanceModes[i].id;
            EXPECT_TRUE(PageDriver::Drawn(id)) << id;
            // A card draws in its own colour (top strip, label) only when it is selected.
            if (!PageDriver::UsesColour(id, Ui::kPerformanceModes[i].colour)) continue;
            EXPECT_EQ(selected, -1) << "two selected cards";
            selected = i;
        }
        return selected;
    }

    double SavedLastResolution() { return nlohmann::json::parse(ConfigFile()).at("lastResolutionMs").get<double>(); }

    PageDriver driver{app};
};

TEST_F(DashboardPage, ClickingACardAppliesItsResolutionAndSelectsIt) {
    const struct {
        int card;
        std::uint32_t units;
    } cases[] = {{0, 5000}, {1, 10000}, {2, 20000}};
    std::vector<std::string> events;
    controller.SetEventObserver(
        [&](const std::string& name, const nlohmann::json&) { events.push_back(name); });
    EXPECT_EQ(SelectedCard(), 3) << "nothing held: DEFAULT";
    for (const auto& c : cases) {
        kernel.setCalls.clear();
        events.clear();
        driver.Click(PageDriver::Centre(Ui::kPerformanceModes[c.card].id));
        ASSERT_EQ(kernel.setCalls.size(), 1u) << "one request per click, card " << c.card;
        EXPECT_EQ(events, std::vector<std::string>{"resolution_applied"}) << "the controller's report only";
        EXPECT_EQ(kernel.setCalls[0], std::make_pair(c.units, true));
        EXPECT_EQ(SavedLastResolution(), Ui::kPerformanceModes[c.card].resolutionMs);
        EXPECT_EQ(ToastTitle(), "Timer Resolution Applied");
        // Selection is read from a fresh frame, because the click's own frame was built before the
        // request was applied.
        driver.Frame();
        EXPECT_EQ(SelectedCard(), c.card);
    }
}

TEST_F(DashboardPage, DefaultCardGivesTheResolutionBack) {
    controller.ApplyResolution(0.5);
    driver.Frame();
    EXPECT_EQ(SelectedCard(), 0);
    std::vector<std::string> events;
    controller.SetEventObserver(
        [&](const std::string& name, const nlohmann::json&) { events.push_back(name); });
    // ##m3 is the DEFAULT card: it sends the withdrawing call (0 units, flag false) and saves 0.0
    // ms.
    driver.Click(PageDriver::Centre("##m3"));
    EXPECT_EQ(events, std::vector<std::string>{"resolution_restored_default"});
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(0u, false));
    EXPECT_FALSE(Timer().active.load());
    EXPECT_EQ(SavedLastResolution(), 0.0);
    EXPECT_EQ(ToastTitle(), "Restored to System Default");
    driver.Frame();
    EXPECT_EQ(SelectedCard(), 3);
}

// A card whose request the system refuses says so, in the failure style; nothing is saved.
TEST_F(DashboardPage, RefusedCardSaysSo) {
    kernel.setStatus = static_cast<std::int32_t>(0xC000000D);
    driver.Click(PageDriver::Centre("##m0"));
    EXPECT_FALSE(Timer().active.load());
    EXPECT_EQ(ToastTitle(), "Request Refused");
    // The failure flag on the current toast is what makes it draw in the failure style.
    EXPECT_TRUE(controller.CurrentToast().failure);
    EXPECT_TRUE(ConfigFile().empty());
}

// DEFAULT is Quorvane's state; when another program made the system finer, a quiet line in
// the hero card says so, with Windows' own default.
TEST_F(DashboardPage, SaysWhenAnotherProgramSetTheTimer) {
    bool shown = false;
    // This probe sees every labelled item the frame notes and records only whether the hint's
    // label appeared.
    Ui::SetItemProbe([&shown](const char* label, const ImVec2&, const ImVec2&) {
        if (std::string(label) == "##setByAnotherProgram") shown = true;
    });
    const auto frameShows = [&] {
        shown = false;
        driver.Frame();
        return shown;
    };
    // The line shows only when the kernel is finer than its default while this program holds
    // nothing; 156250 is the fake's default.
    kernel.current = 10000; // 1 ms, asked by someone else
    EXPECT_TRUE(frameShows());
    kernel.current = 156250;
    EXPECT_FALSE(frameShows()) << "at the default";
    kernel.current = 10000;
    controller.ApplyResolution(0.5);
    EXPECT_FALSE(frameShows()) << "Quorvane's own request";
    Ui::SetItemProbe({});
}

TEST_F(DashboardPage, SelectionFollowsTheReportedResolution) {
    kernel.reportUnits = 4883; // the system rounds 0.5 ms to 0.4883 ms
    driver.Click(PageDriver::Centre("##m0"));
    driver.Frame();
    EXPECT_EQ(controller.Sample().current, 4883u);
    EXPECT_EQ(SelectedCard(), 0);

    // Clearing reportUnits lets later frames read kernel.current directly, so the test can move
    // the reported value while a request stays held.
    kernel.reportUnits = 0;
    controller.ApplyResolution(1.0);
    kernel.current = 7500; // the system reports a value no preset is near
    driver.Frame();
    EXPECT_EQ(SelectedCard(), -1) << "held, but 0.75 ms is no preset";
    kernel.current = 5000; // another program asked for something finer since
    driver.Frame();
    EXPECT_EQ(SelectedCard(), 0) << "the card follows what the system reports, not what was asked";

    controller.RestoreDefault();
    driver.Frame();
    EXPECT_EQ(SelectedCard(), 3) << "nothing held by this program, whatever the system's value";
}

// With the query failing, the stat tiles vanish and no card is selected, yet a click still sends
// its request.
TEST_F(DashboardPage, FailedQueryShowsNoValuesButKeepsTheCardsWorking) {
    kernel.queryStatus = static_cast<std::int32_t>(0xC0000001);
    driver.Frame();
    EXPECT_FALSE(controller.Sample().valid);
    EXPECT_FALSE(PageDriver::Drawn("##s0"));
    EXPECT_FALSE(PageDriver::Drawn("##s2"));
    EXPECT_EQ(SelectedCard(), -1);
    EXPECT_TRUE(PageDriver::UsesColour("##hero", Ui::ColRed)) << "the red error line";

    driver.Click(PageDriver::Centre("##m1"));
    EXPECT_EQ(kernel.setCalls.back(), std::make_pair(10000u, true));
}

TEST_F(DashboardPage, CardsDoNotReactToClicksOnAWindowAboveThem) {
    // A window lying over the cards (as the feedback dialog may) takes the click.
    const ImVec2 target = PageDriver::Centre("##m0");
    // Built after the page in each frame, the overlay sits above the cards and takes the hover and
    // the press.
    const auto overlay = [&] {
        ImGui::SetNextWindowPos({target.x - 40, target.y - 40});
        ImGui::SetNextWindowSize({80, 80});
        ImGui::Begin("Overlay", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::End();
    };
    ImGuiIO& io = ImGui::GetIO();
    // Step 0 draws a plain frame, step 1 moves the mouse onto card 0 and step 2 presses the
    // button. Without the overlay that press would send a request.
    for (int step = 0; step < 3; ++step) {
        if (step == 1) io.AddMousePosEvent(target.x, target.y);
        if (step == 2) io.AddMouseButtonEvent(0, true);
        io.DisplaySize = {PageDriver::kWidth, PageDriver::kHeight};
        controller.SampleTimer();
        ImGui::NewFrame();
        TestAccess::BuildFrame(app, PageDriver::kWidth, PageDriver::kHeight);
        overlay();
        ImGui::Render();
    }
    EXPECT_TRUE(kernel.setCalls.empty());
}

TEST_F(DashboardPage, PolledHistoryStartsFlatAndEndsAtTheNewestValue) {
    EXPECT_EQ(TestAccess::History(shell).At(0), 0.0f);
    controller.ApplyResolution(0.5);
    // Zeroing lastSampleTick puts the 80 ms gap behind the next frame, so that frame is sure to
    // take a sample.
    TestAccess::ReadoutMs(shell) = -1.0f;     // no easing: the next frame shows 0.5 ms at once
    TestAccess::History(shell).lastSampleTick = 0; // and samples it
    driver.Frame();
    EXPECT_NEAR(TestAccess::History(shell).At(Ui::PrecisionHistory::kCount - 1), 1.0f, 1e-3f);

    // Any nonzero query status makes the sample invalid, and the history then records 0 instead of
    // a stale level.
    kernel.queryStatus = 1;
    TestAccess::History(shell).lastSampleTick = 0;
    driver.Frame();
    EXPECT_EQ(TestAccess::History(shell).At(Ui::PrecisionHistory::kCount - 1), 0.0f) << "no value: sample 0";
}

// Even with the sampling gap forced open, a frame on another page leaves the ring's head where it
// was.
TEST_F(DashboardPage, HistoryPausesOnOtherPages) {
    CurrentPage() = Ui::Page::Benchmark;
    const Ui::PrecisionHistory before = TestAccess::History(shell);
    TestAccess::History(shell).lastSampleTick = 0;
    driver.Frame();
    EXPECT_EQ(TestAccess::History(shell).head, before.head);
}

} // namespace
