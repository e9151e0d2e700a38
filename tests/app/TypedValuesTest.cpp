// Values typed into the interface's number fields and sliders, headless: whatever is typed,
// what is stored and saved lies within the setting's range (SettingLimits.h), and a count
// the effect check cannot take is refused with a reason instead of ending the process.
#include "AppTestSupport.h"
#include "ClickDriver.h"
#include "PageDriver.h"

#include "core/effect/SleepProbe.h"

#include <imgui.h>

#include <functional>

namespace {

Core::SleepStats FakeMeasure(std::uint32_t count, const Core::CancelCheck&) {
    return Core::SleepStats{count, 1.1, 0.1, 1.3, 1.5};
}

class TypedValues : public AppTest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        TestAccess::Sweep(controller) = std::make_unique<Core::ResolutionSweep>(Timer(), &FakeMeasure);
        TestAccess::EffectCheck(controller) = std::make_unique<Core::EffectCheck>(
            Timer(),
            [this](std::uint32_t count, const Core::CancelCheck& c) {
                ++probes;
                return Core::ProbeResult{true, FakeMeasure(count, c), {}};
            },
            &FakeMeasure);
    }

    // The page, and on the Benchmark page the tab with this label.
    void Show(Ui::Page page, const char* tab = nullptr) {
        CurrentPage() = page;
        driver.Frame();
        if (tab == nullptr) return;
        AppTest::PageDriver::SelectTab(tab);
        driver.Frame();
        driver.Frame();
    }

    // Replaces the text of a number field, as a user clicks into it and types.
    void TypeInto(const std::string& label, const char* text) {
        driver.Click(label);
        driver.SelectAll();
        driver.Type(text);
        driver.Frame();
    }

    // Ctrl+click turns a slider into a text field; the text typed then replaces its value.
    void TypeIntoSlider(const std::string& label, const char* text) {
        driver.Frame();
        const auto r = driver.Find(label);
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        driver.MoveTo({(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f});
        driver.Button(true);
        driver.Button(false);
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        driver.Frame();
        driver.SelectAll();
        driver.Type(text);
        io.AddKeyEvent(ImGuiKey_Enter, true);
        driver.Frame();
        io.AddKeyEvent(ImGuiKey_Enter, false);
        driver.Frame();
    }

    nlohmann::json SavedConfig() const { return nlohmann::json::parse(ConfigFile()); }
    Core::EffectCheck& Check() { return *TestAccess::EffectCheck(controller); }

    AppTest::ClickDriver driver{app};
    int probes = 0;
};

TEST_F(TypedValues, SweepFieldsKeepWhatIsTypedWithinTheSettingsRange) {
    const struct {
        const char* field;
        const char* typed;
        const char* key;
        double stored;
    } cases[] = {
        {"##ssamples", "-5", "sweep_samples", 10},
        {"##ssamples", "0", "sweep_samples", 10},
        {"##ssamples", "99999", "sweep_samples", 10000},
        {"##ssamples", "500", "sweep_samples", 500}, // inside: kept as typed
        {"##sfrom", "-1", "sweep_fromMs", 0.0},
        {"##sfrom", "1e999", "sweep_fromMs", 20.0}, // infinity
        {"##sto", "50", "sweep_toMs", 20.0},
        {"##sto", "0.75", "sweep_toMs", 0.75},
        {"##sstep", "0", "sweep_stepMs", 0.0001},
        {"##sstep", "-0.5", "sweep_stepMs", 0.0001},
        {"##sstep", "1e999", "sweep_stepMs", 20.0},
    };
    Show(Ui::Page::Benchmark, "Best Resolution");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        TypeInto(c.field, c.typed);
        const nlohmann::json saved = SavedConfig()[c.key];
        ASSERT_TRUE(saved.is_number()) << saved.dump();
        EXPECT_EQ(saved.get<double>(), c.stored);
    }
    EXPECT_EQ(controller.Settings().sweep_samples, 500);
    EXPECT_EQ(controller.Settings().sweep_toMs, 0.75);
}

TEST_F(TypedValues, SlidersClampValuesTypedAfterCtrlClick) {
    const auto idle = [this] { return controller.Settings().autoMode_idleResMs; };
    const auto game = [this] { return controller.Settings().autoMode_gameResMs; };
    const struct {
        Ui::Page page;
        const char* slider;
        const char* typed;
        std::function<double()> setting;
        double stored;
    } cases[] = {
        {Ui::Page::GamingMode, "##idle", "1e999", idle, 15.625},
        {Ui::Page::GamingMode, "##idle", "-3", idle, 0.5},
        {Ui::Page::GamingMode, "##game", "100", game, 15.625},
        {Ui::Page::GamingMode, "##game", "2.25", game, 2.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " <- " + c.typed);
        Show(c.page);
        TypeIntoSlider(c.slider, c.typed);
        EXPECT_EQ(c.setting(), c.stored);
    }
    const nlohmann::json saved = SavedConfig();
    EXPECT_EQ(saved["autoMode_idleResMs"], 0.5);
    EXPECT_EQ(saved["autoMode_gameResMs"], 2.25);
}

TEST_F(TypedValues, ProfileResolutionTypedAsInfinityIsSavedClamped) {
    Show(Ui::Page::Profiles);
    driver.Click("+ Add");
    driver.Click("##ep");
    driver.Type("typed.exe");
    TypeIntoSlider("##er", "1e999");
    driver.Click("Save");
    ASSERT_EQ(controller.Profiles().back().process, L"typed.exe");
    EXPECT_EQ(controller.Profiles().back().resMs, 15.625);

    // The file holds a number, so it loads back whole instead of giving way to the built-in list.
    Core::ProfileStore reread;
    reread.Load();
    ASSERT_EQ(reread.profiles.size(), controller.Profiles().size());
    EXPECT_EQ(reread.profiles.back().resMs, 15.625);
}

TEST_F(TypedValues, EffectCheckRefusesACountOutOfRangeAndSaysWhy) {
    Show(Ui::Page::Benchmark, "Effect Check");
    for (const std::int32_t samples : {-1, 0, 9, 10001, 2147483647}) {
        SCOPED_TRACE(samples);
        Config().sweep_samples = samples; // as no field or file lets it in any more
        driver.Click("Run Effect Check");
        EXPECT_FALSE(Check().IsRunning());
        EXPECT_NE(Check().GetReport().error, "");
        EXPECT_EQ(probes, 0);
    }

    Config().sweep_samples = 10;
    driver.Click("Run Effect Check");
    for (int i = 0; i < 2000 && Check().IsRunning(); ++i)
        driver.Frame();
    const Core::EffectReport r = Check().GetReport();
    EXPECT_EQ(r.state, Core::EffectState::Done);
    EXPECT_EQ(r.own.count, 10u);
    EXPECT_EQ(r.error, "") << "a good start clears the reason";
}

} // namespace
