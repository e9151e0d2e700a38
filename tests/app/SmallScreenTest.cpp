// The interface on client areas shorter than its pages, headless: the content pane scrolls
// by the wheel and by the keyboard focus, so that the lowest control of every page is
// reached and shown whole; the mode cards keep their height instead of growing scroll bars;
// and a page that fits (the 96-DPI window) has no scroll bar at all.
#include "AppTestSupport.h"
#include "PageDriver.h"

#include "core/effect/TimerScope.h"
#include "ui/ItemProbe.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using AppTest::AppFixture;
using AppTest::PageDriver;

struct Client {
    const char* what;
    ImVec2 size;
    float scale;
};
// The client areas of the window fitted to the work area of common laptop screens.
const Client kShortClients[] = {
    {"1366 x 768 at 125 %", {1163, 738}, 1.25f},
    {"1920 x 1080 at 175 %", {1628, 1041}, 1.75f},
};

struct Scene {
    const char* name;
    Ui::Page page;
    const char* tab; // Benchmark tab, or null
    std::function<void(Controller&, Ui::Shell&)> prepare;
};

const Scene kScenes[] = {
    {"Dashboard", Ui::Page::Dashboard, nullptr, [](Controller&, Ui::Shell&) {}},
    {"Gaming Mode", Ui::Page::GamingMode, nullptr, [](Controller&, Ui::Shell&) {}},
    {"Profiles with the editor", Ui::Page::Profiles, nullptr,
     [](Controller& c, Ui::Shell& s) {
         TestAccess::Profiles(c).profiles = {{L"cs2.exe", L"Counter-Strike 2", 0.5},
                                             {L"valorant.exe", L"Valorant", 1.0}};
         TestAccess::ProfilesPage(s).profileEditIndex = 0;
         TestAccess::ProfilesPage(s).profileEditOpen = true;
     }},
    {"Live monitor", Ui::Page::Benchmark, "Live Monitor", [](Controller&, Ui::Shell&) {}},
    {"Effect check", Ui::Page::Benchmark, "Effect Check",
     [](Controller& c, Ui::Shell&) {
         Core::SystemFacts facts;
         facts.major = 10;
         facts.build = 22631;
         facts.throttlingOptOut = true;
         TestAccess::TimerScope(c) = Core::AssessTimerScope(facts);
     }},
    {"Best resolution", Ui::Page::Benchmark, "Best Resolution", [](Controller&, Ui::Shell&) {}},
    {"Settings", Ui::Page::Settings, nullptr, [](Controller&, Ui::Shell&) {}},
};

struct Item {
    std::string label;
    ImRect rect;
};

class SmallScreen : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        Ui::SetItemProbe([this](const char* label, const ImVec2& min, const ImVec2& max) {
            items.push_back({label, {min, max}});
        });
    }
    void TearDown() override { Ui::SetItemProbe({}); }

    // A fresh interface at this scale and client size with the scene's page open.
    void Open(const Scene& scene, ImVec2 clientSize, float scale) {
        ImGui::DestroyContext();
        InitImGui();
        TestAccess::ApplyDpi(app, scale);
        client = clientSize;
        CurrentPage() = scene.page;
        scene.prepare(controller, shell);
        Frame();
        if (scene.tab != nullptr) PageDriver::SelectTab(scene.tab);
        for (int i = 0; i < 4; ++i) Frame();
    }

    void Frame() {
        items.clear();
        PageDriver(app, client).Frame();
    }

    void Press(ImGuiKey key) {
        ImGui::GetIO().AddKeyEvent(key, true);
        Frame();
        ImGui::GetIO().AddKeyEvent(key, false);
        Frame();
    }

    static ImGuiWindow* Content() { return PageDriver::Child("##content"); }

    // The page's controls as the last frame drew them (the sidebar's and the top bar's left
    // out), and the lowest of them.
    std::vector<Item> PageItems() const {
        std::vector<Item> page;
        for (const Item& i : items)
            if (i.rect.Min.x >= Content()->Pos.x && i.label.rfind("nav ", 0) != 0) page.push_back(i);
        return page;
    }
    Item Lowest() const {
        Item lowest;
        for (const Item& i : PageItems())
            if (lowest.label.empty() || i.rect.Max.y > lowest.rect.Max.y) lowest = i;
        return lowest;
    }
    const Item* Find(const std::string& label) const {
        for (const Item& i : items)
            if (i.label == label) return &i;
        return nullptr;
    }

    // Whether the control lies whole inside what the content pane shows.
    static bool ShownWhole(const ImRect& r) { return Content()->InnerClipRect.Contains(r); }

    // The noted control that has the keyboard focus ("" for none).
    std::string Focused() const {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        if (g.NavWindow == nullptr || g.NavId == 0) return "";
        const ImRect r = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
        for (const Item& i : items)
            if (std::abs(i.rect.Min.x - r.Min.x) < 1 && std::abs(i.rect.Min.y - r.Min.y) < 1 &&
                std::abs(i.rect.Max.x - r.Max.x) < 1 && std::abs(i.rect.Max.y - r.Max.y) < 1)
                return i.label;
        return "";
    }

    ImVec2 client;
    std::vector<Item> items;
};

TEST_F(SmallScreen, WheelBringsTheLowestControlOfEveryPageIntoView) {
    for (const Client& c : kShortClients) {
        for (const Scene& scene : kScenes) {
            Open(scene, c.size, c.scale);
            const Item lowest = Lowest();
            ASSERT_FALSE(lowest.label.empty()) << scene.name;
            // Over the page's top (a card there does not scroll, so the wheel goes on to
            // the pane), one notch at a time as a wheel sends them.
            const ImVec2 over{Content()->Pos.x + Content()->Size.x * 0.5f, Content()->Pos.y + 20.0f * c.scale};
            ImGui::GetIO().AddMousePosEvent(over.x, over.y);
            Frame();
            for (int notch = 0; notch < 40; ++notch) {
                ImGui::GetIO().AddMouseWheelEvent(0.0f, -1.0f);
                Frame();
            }
            const Item* now = Find(lowest.label);
            ASSERT_NE(now, nullptr) << c.what << ", " << scene.name << ": " << lowest.label;
            EXPECT_TRUE(ShownWhole(now->rect)) << c.what << ", " << scene.name << ": " << lowest.label << " at "
                                               << now->rect.Min.y << ".." << now->rect.Max.y << ", pane shows to "
                                               << Content()->InnerClipRect.Max.y;
            if (Content()->ScrollMax.y > 0.0f) {
                EXPECT_TRUE(Content()->ScrollbarY) << c.what << ", " << scene.name;
                EXPECT_EQ(Content()->Scroll.y, Content()->ScrollMax.y) << c.what << ", " << scene.name;
            }
        }
    }
}

// Tab walks every control of the page once round; each one, as it takes the focus, is
// scrolled into view whole, the ones below the fold included.
TEST_F(SmallScreen, KeyboardFocusScrollsEveryControlOfEveryPageIntoView) {
    for (const Client& c : kShortClients) {
        for (const Scene& scene : kScenes) {
            Open(scene, c.size, c.scale);
            std::vector<std::string> belowTheFold;
            for (const Item& i : PageItems())
                if (!ShownWhole(i.rect)) belowTheFold.push_back(i.label);
            std::vector<std::string> reached;
            for (int i = 0; i < 150; ++i) {
                Press(ImGuiKey_Tab);
                Frame(); // the scroll the focus asked for is applied in the next frame
                const std::string f = Focused();
                if (f.empty() || f.rfind("nav ", 0) == 0) continue;
                if (!reached.empty() && f == reached.front()) break; // round once
                reached.push_back(f);
                const Item* now = Find(f);
                ASSERT_NE(now, nullptr);
                EXPECT_TRUE(ShownWhole(now->rect)) << c.what << ", " << scene.name << ": " << f << " at "
                                                   << now->rect.Min.y << ".." << now->rect.Max.y << ", pane shows "
                                                   << Content()->InnerClipRect.Min.y << ".."
                                                   << Content()->InnerClipRect.Max.y;
            }
            // On Settings the last control (Send Feedback) lies below the fold on both
            // screens: the walk did scroll to one.
            if (scene.page == Ui::Page::Settings) {
                EXPECT_NE(std::find_first_of(reached.begin(), reached.end(), belowTheFold.begin(), belowTheFold.end()),
                          reached.end())
                    << c.what << ": nothing below the fold was reached";
            }
        }
    }
}

TEST_F(SmallScreen, ModeCardsKeepTheirHeightAndTheDashboardScrolls) {
    for (const Client& c : kShortClients) {
        Open(kScenes[0], c.size, c.scale);
        for (const char* card : {"##m0", "##m1", "##m2", "##m3"}) {
            const ImGuiWindow* w = PageDriver::Child(card);
            ASSERT_NE(w, nullptr) << card;
            EXPECT_EQ(w->ScrollMax.y, 0.0f) << c.what << ": " << card << " scrolls";
            EXPECT_FALSE(w->ScrollbarY) << c.what << ": " << card;
        }
    }
}

// A page opened goes back to its top, wherever the page before was scrolled to.
TEST_F(SmallScreen, APageOpensAtItsTop) {
    const Client& c = kShortClients[0];
    Open(kScenes[6], c.size, c.scale);
    ImGui::GetIO().AddMousePosEvent(Content()->Pos.x + 40.0f, Content()->Pos.y + 40.0f);
    for (int notch = 0; notch < 40; ++notch) {
        ImGui::GetIO().AddMouseWheelEvent(0.0f, -1.0f);
        Frame();
    }
    ASSERT_GT(Content()->Scroll.y, 0.0f);
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
    Press(ImGuiKey_1);
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, false);
    Frame();
    EXPECT_EQ(CurrentPage(), Ui::Page::Dashboard);
    EXPECT_EQ(Content()->Scroll.y, 0.0f);
}

// Nothing changes when the page fits: the 96-DPI window has no scroll bar on any page, and
// the wheel moves nothing.
TEST_F(SmallScreen, APageThatFitsHasNoScrollBar) {
    for (const Scene& scene : kScenes) {
        Open(scene, {PageDriver::kWidth, PageDriver::kHeight}, 1.0f);
        ImGui::GetIO().AddMousePosEvent(Content()->Pos.x + 40.0f, Content()->Pos.y + 40.0f);
        for (int notch = 0; notch < 5; ++notch) {
            ImGui::GetIO().AddMouseWheelEvent(0.0f, -1.0f);
            Frame();
        }
        EXPECT_EQ(Content()->ScrollMax.y, 0.0f) << scene.name;
        EXPECT_FALSE(Content()->ScrollbarY) << scene.name;
        EXPECT_EQ(Content()->Scroll.y, 0.0f) << scene.name;
    }
}

} // namespace
