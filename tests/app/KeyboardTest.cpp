// The interface without a mouse, headless: Tab walks the sidebar and every page's controls in
// the order they are drawn, Enter and Space activate, Ctrl+1 to Ctrl+5 open the pages, and
// Escape closes the feedback dialog and cancels the profile editor.
#include "AppTestSupport.h"
#include "ClickDriver.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using AppTest::ClickDriver;

class Keyboard : public AppTest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        controller.SetEventObserver([this](const std::string& name, const nlohmann::json& params) {
            events.emplace_back(name, params);
        });
        Profiles().profiles = {{L"cs2.exe", L"Counter-Strike 2", 0.5}, {L"valorant.exe", L"Valorant", 1.0}};
        driver.Frame();
    }

    // A key pressed and released, one frame each, with a modifier held around it.
    void Press(ImGuiKey key, ImGuiKey mod = ImGuiKey_None) {
        ImGuiIO& io = ImGui::GetIO();
        if (mod != ImGuiKey_None) io.AddKeyEvent(mod, true);
        io.AddKeyEvent(key, true);
        driver.Frame();
        io.AddKeyEvent(key, false);
        if (mod != ImGuiKey_None) io.AddKeyEvent(mod, false);
        driver.Frame();
    }

    // The noted control that has the keyboard focus ("" for none or an unnamed one).
    std::string Focused() const {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        if (g.NavWindow == nullptr || g.NavId == 0) return "";
        const ImRect r = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
        for (const std::string& label : driver.Drawn()) {
            const ClickDriver::Rect c = driver.Find(label);
            if (std::abs(c.min.x - r.Min.x) < 1 && std::abs(c.min.y - r.Min.y) < 1 &&
                std::abs(c.max.x - r.Max.x) < 1 && std::abs(c.max.y - r.Max.y) < 1)
                return label;
        }
        return "";
    }

    // Presses Tab until the focus comes round again; the noted controls reached, in order.
    std::vector<std::string> TabRound() {
        std::vector<std::string> reached;
        for (int i = 0; i < 80; ++i) {
            Press(ImGuiKey_Tab);
            const std::string f = Focused();
            if (f.empty()) continue;
            if (!reached.empty() && f == reached.front()) break;
            if (std::find(reached.begin(), reached.end(), f) == reached.end()) reached.push_back(f);
        }
        return reached;
    }

    // Tab until this control has the focus.
    void TabTo(const std::string& label) {
        for (int i = 0; i < 80 && Focused() != label; ++i) Press(ImGuiKey_Tab);
        ASSERT_EQ(Focused(), label);
    }

    ClickDriver driver{app};
    std::vector<std::pair<std::string, nlohmann::json>> events;
};

const char* const kSidebar[] = {"nav Dashboard", "nav Gaming Mode", "nav Profiles", "nav Benchmark", "nav Settings"};

TEST_F(Keyboard, TabWalksTheSidebarThenEveryControlOfThePageInDrawingOrder) {
    // Noted texts that are no controls, and the profile rows, which are reached inside their
    // table (see below).
    const std::set<std::string> notControls = {"##update_status", "##fb_result", "cs2.exe", "valorant.exe"};
    for (int page = 0; page < 5; ++page) {
        CurrentPage() = static_cast<Ui::Page>(page);
        if (page == 2) ProfilesPage() = {0, true}; // a row selected and the editor open
        driver.Frame();
        driver.Frame();
        std::vector<std::string> expected;
        for (const std::string& label : driver.Drawn())
            if (notControls.count(label) == 0 &&
                std::find(expected.begin(), expected.end(), label) == expected.end())
                expected.push_back(label);
        ASSERT_GT(expected.size(), 5u) << "page " << page << " notes its controls";
        ASSERT_TRUE(std::equal(std::begin(kSidebar), std::end(kSidebar), expected.begin())) << "page " << page;

        std::vector<std::string> reached = TabRound();
        // The round may start anywhere: begin it at the first sidebar entry.
        const auto first = std::find(reached.begin(), reached.end(), kSidebar[0]);
        ASSERT_NE(first, reached.end()) << "page " << page;
        std::rotate(reached.begin(), first, reached.end());
        EXPECT_EQ(reached, expected) << "page " << page;
    }
}

TEST_F(Keyboard, EnterAndSpaceActivateWhatHasTheFocus) {
    TabTo("nav Profiles");
    Press(ImGuiKey_Enter);
    EXPECT_EQ(shell.CurrentPage(), Ui::Page::Profiles);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().second.at("section"), "Profiles");

    TabTo("nav Dashboard");
    Press(ImGuiKey_Space);
    EXPECT_EQ(shell.CurrentPage(), Ui::Page::Dashboard);

    // The performance-mode cards draw themselves: they still take the keyboard.
    TabTo("ULTRA LOW");
    AppTest::kernel.setCalls.clear();
    Press(ImGuiKey_Enter);
    ASSERT_EQ(AppTest::kernel.setCalls.size(), 1u);
    EXPECT_EQ(AppTest::kernel.setCalls[0], (std::pair<std::uint32_t, bool>{5000, true}));

    CurrentPage() = Ui::Page::Settings;
    driver.Frame();
    const bool before = Config().ui_minimizeToTray;
    TabTo("Minimize to tray on close");
    Press(ImGuiKey_Space);
    EXPECT_EQ(Config().ui_minimizeToTray, !before);
}

TEST_F(Keyboard, TheProfileRowsAreReachedInsideTheirTable) {
    CurrentPage() = Ui::Page::Profiles;
    ProfilesPage().profileEditIndex = 0;
    ProfilesPage().profileEditOpen = true;
    driver.Frame();
    TabTo("##profiles");
    Press(ImGuiKey_Enter); // in: the focus lands on the header row
    Press(ImGuiKey_DownArrow);
    EXPECT_EQ(Focused(), "cs2.exe");
    Press(ImGuiKey_DownArrow);
    EXPECT_EQ(Focused(), "valorant.exe");
    Press(ImGuiKey_Space);
    EXPECT_EQ(ProfilesPage().profileEditIndex, 1);
    // Escape leaves the table and keeps the editor; the next one cancels it.
    Press(ImGuiKey_Escape);
    EXPECT_EQ(Focused(), "##profiles");
    EXPECT_TRUE(ProfilesPage().profileEditOpen);
    Press(ImGuiKey_Escape);
    EXPECT_FALSE(ProfilesPage().profileEditOpen);
}

TEST_F(Keyboard, CtrlAndADigitOpensThePage) {
    const char* const labels[] = {"Dashboard", "Gaming Mode", "Profiles", "Benchmark", "Settings"};
    for (int i : {4, 1, 3, 0, 2}) {
        events.clear();
        Press(static_cast<ImGuiKey>(ImGuiKey_1 + i), ImGuiMod_Ctrl);
        EXPECT_EQ(shell.CurrentPage(), static_cast<Ui::Page>(i));
        ASSERT_EQ(events.size(), 1u) << labels[i];
        EXPECT_EQ(events[0].first, "section_view");
        EXPECT_EQ(events[0].second.at("section"), labels[i]);
    }
    // A digit alone, or with Ctrl and Shift, is left to the fields.
    Press(ImGuiKey_1);
    Press(ImGuiKey_1, ImGuiMod_Shift);
    EXPECT_EQ(shell.CurrentPage(), Ui::Page::Profiles);

    // The focus was on a control of the page left behind: it moves to the new page's
    // sidebar entry, and Tab goes on into the page.
    Press(ImGuiKey_1, ImGuiMod_Ctrl);
    TabTo("ULTRA LOW");
    Press(ImGuiKey_5, ImGuiMod_Ctrl);
    EXPECT_EQ(Focused(), "nav Settings");
    Press(ImGuiKey_Tab);
    EXPECT_EQ(Focused(), "Launch with Windows");
}

TEST_F(Keyboard, EscapeClosesTheFeedbackDialogUnlessASendIsInFlight) {
    CurrentPage() = Ui::Page::Settings;
    SettingsPage().feedbackOpen = true;
    driver.Frame();
    SettingsPage().feedbackSend->feedbackSending = 1;
    Press(ImGuiKey_Escape);
    EXPECT_TRUE(SettingsPage().feedbackOpen) << "refused while sending, like the close box";

    SettingsPage().feedbackSend->feedbackSending = 0;
    Press(ImGuiKey_Escape);
    EXPECT_FALSE(SettingsPage().feedbackOpen);
}

TEST_F(Keyboard, EscapeCancelsTheProfileEditor) {
    CurrentPage() = Ui::Page::Profiles;
    ProfilesPage().profileEditIndex = 0;
    ProfilesPage().profileEditOpen = true;
    driver.Frame();
    ASSERT_TRUE(driver.Has("##ep"));
    driver.Click("##en");
    driver.SelectAll();
    driver.Type("Changed");
    Press(ImGuiKey_Escape);
    EXPECT_FALSE(ProfilesPage().profileEditOpen);
    EXPECT_FALSE(driver.Has("##ep"));
    EXPECT_EQ(controller.Profiles()[0].name, L"Counter-Strike 2") << "nothing saved";
}

} // namespace
