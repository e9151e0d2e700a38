// The interface at 150 % and 200 %, headless: the frame, every page's cards and controls
// and the toast take their 96-DPI layout times the scale, and nothing that fits at 96 DPI
// overflows at a higher one.
#include "AppTestSupport.h"
#include "PageDriver.h"

#include "core/AppVersion.h"
#include "core/effect/TimerScope.h"
#include "ui/ItemProbe.h"
#include "ui/Scale.h"
#include "ui/Theme.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace {

using AppTest::AppFixture;
using AppTest::PageDriver;

using Box = std::array<float, 4>; // x0, y0, x1, y1 or x, y, width, height

// Lengths a frame laid out, by name, each expected to scale: the windows' rectangles and
// content sizes, the noted controls' rectangles, and in each window the bounding box of
// what it drew in each colour (a text, a button, a strip); and the windows whose content
// does not fit them.
struct Layout {
    std::map<std::string, Box> lengths;
    std::set<std::string> overflowing;
};

// Bounding box of the vertices of each colour in a draw list. Transparent vertices are the
// anti-aliasing fringes of the shapes beside them (which lines have one depends on their
// thickness), so they are left out.
std::map<ImU32, Box> ShapesByColour(const ImDrawList& list) {
    std::map<ImU32, Box> boxes;
    for (const ImDrawVert& v : list.VtxBuffer) {
        if ((v.col & IM_COL32_A_MASK) == 0) continue;
        auto [it, added] = boxes.try_emplace(v.col, Box{v.pos.x, v.pos.y, v.pos.x, v.pos.y});
        Box& b = it->second;
        b = {std::min(b[0], v.pos.x), std::min(b[1], v.pos.y), std::max(b[2], v.pos.x),
             std::max(b[3], v.pos.y)};
    }
    return boxes;
}

// An update found by a check, as the Settings page then shows it (status line and Download
// button); the check's toast is no part of the scene.
void FindUpdate(Controller& controller) {
    Core::UpdateCheckResult result;
    result.status = Core::UpdateStatus::UpdateAvailable;
    result.currentVersion = kAppVersion;
    result.latestVersion = "9.9";
    result.downloadUrl = "https://example.invalid/download";
    controller.SetUpdateCheck([result] { return result; });
    controller.StartUpdateCheck(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (controller.UpdateCheck().checking && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        controller.PollUpdateCheck();
    }
    EXPECT_EQ(controller.UpdateCheck().statusText, "Update available: v9.9");
    EXPECT_EQ(controller.UpdateCheck().downloadUrl, "https://example.invalid/download");
    TestAccess::ToastSlot(controller).title.clear();
}

// A page in a state that shows most of what it can draw.
struct Scene {
    const char* name;
    Ui::Page page;
    const char* tab; // Benchmark tab to select, or null
    std::function<void(Controller&, Ui::Shell&)> prepare;
};

const Scene kScenes[] = {
    {"Dashboard", Ui::Page::Dashboard, nullptr,
     [](Controller&, Ui::Shell& s) {
         // A full, flat history: the graph does not depend on when the wall clock sampled it.
         TestAccess::ReadoutMs(s) = 0.5f;
         for (float& level : TestAccess::History(s).samples) level = 1.0f;
     }},
    {"Gaming Mode", Ui::Page::GamingMode, nullptr,
     [](Controller& c, Ui::Shell&) { TestAccess::SetDetectedGame(c, true, L"cs2.exe"); }},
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
         // Windows 11 without the value: the offer to set it.
         Core::SystemFacts facts;
         facts.major = 10;
         facts.build = 22631;
         facts.throttlingOptOut = true;
         TestAccess::TimerScope(c) = Core::AssessTimerScope(facts);
     }},
    {"Best resolution", Ui::Page::Benchmark, "Best Resolution", [](Controller&, Ui::Shell&) {}},
    {"Settings with the feedback dialog", Ui::Page::Settings, nullptr,
     [](Controller& c, Ui::Shell& s) {
         FindUpdate(c);
         TestAccess::SettingsPage(s).feedbackOpen = true;
     }},
};

bool Measured(const ImGuiWindow* w) {
    // The frame's windows and the feedback dialog with their children, not the library's own.
    return w->Active &&
           (std::strncmp(w->Name, "##root", 6) == 0 || std::strncmp(w->Name, "Send Feedback", 13) == 0);
}

class ScaledLayout : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        Ui::SetItemProbe([this](const char* label, const ImVec2& min, const ImVec2& max) {
            items[label] = {min.x, min.y, max.x, max.y};
        });
        controller.ApplyResolution(0.5); // the top bar shows the held value with its marker
    }
    void TearDown() override { Ui::SetItemProbe({}); }

    // A fresh interface context at this scale, as when the program starts on a monitor of
    // that DPI: nothing laid out at another scale (window sizes, table columns) carries over.
    void StartAt(float scale) {
        ImGui::DestroyContext();
        InitImGui();
        TestAccess::ApplyDpi(app, scale);
    }

    static ImVec2 ClientSize(float scale) {
        return {PageDriver::kWidth * scale, PageDriver::kHeight * scale};
    }

    Layout Draw(const Scene& scene, float scale) {
        StartAt(scale);
        CurrentPage() = scene.page;
        scene.prepare(controller, shell);
        PageDriver driver(app, ClientSize(scale));
        driver.Frame();
        if (scene.tab != nullptr) PageDriver::SelectTab(scene.tab);
        for (int i = 0; i < 4; ++i)
            driver.Frame(); // sizes settle over a frame or two
        items.clear();
        driver.Frame();

        Layout out;
        for (const auto& [label, rect] : items) out.lengths["control " + label] = rect;
        for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            if (!Measured(w)) continue;
            out.lengths[std::string("window ") + w->Name] = {w->Pos.x, w->Pos.y, w->Size.x, w->Size.y};
            out.lengths[std::string("content ") + w->Name] = {w->ContentSize.x, w->ContentSize.y, 0, 0};
            if (w->ScrollMax.x > 0.0f || w->ScrollMax.y > 0.0f) out.overflowing.insert(w->Name);
            for (const auto& [colour, box] : ShapesByColour(*w->DrawList)) {
                char key[24];
                std::snprintf(key, sizeof key, " colour %08X", colour);
                out.lengths[std::string("shapes ") + w->Name + key] = box;
            }
        }
        return out;
    }

    std::map<std::string, Box> items;
};

TEST_F(ScaledLayout, FrameAndCardsTakeTheirScaledSizes) {
    for (float s : {1.5f, 2.0f}) {
        Draw(kScenes[0], s);
        const auto size = [](const char* id) { return PageDriver::Child(id)->Size; };
        EXPECT_NEAR(size("##topbar").y, 50 * s, 1.0f) << s;
        EXPECT_NEAR(size("##sidebar").x, 148 * s, 1.0f) << s;
        EXPECT_NEAR(size("##sidebar").y, (640 - 50) * s, 1.0f) << s;
        EXPECT_NEAR(PageDriver::Child("##content")->Pos.x, 148 * s, 1.0f) << s;
        EXPECT_NEAR(size("##hero").y, 152 * s, 1.0f) << s;
        EXPECT_NEAR(size("##s0").y, 74 * s, 1.0f) << s;
        EXPECT_NEAR(size("##hb").y, 90 * s, 1.0f) << s;

        Draw(kScenes[1], s);
        EXPECT_NEAR(size("##gm_detect").y, 148 * s, 1.0f) << s;
        EXPECT_NEAR(size("##gm_status").y, 58 * s, 1.0f) << s;
    }
}

// At 200 % every font role is exactly twice its 96-DPI size and every style length twice
// its own, so the whole layout is the 96-DPI one doubled: a length drawn without Px shows
// up as a window, a content extent, a control or a shape that is off by that length.
TEST_F(ScaledLayout, EveryPageAt200PercentIsTheLayoutDoubled) {
    for (const Scene& scene : kScenes) {
        const Layout base = Draw(scene, 1.0f);
        const Layout doubled = Draw(scene, 2.0f);
        // Windows and controls are the same at both scales. A gradient's in-between colours
        // depend on where its vertices fall, so shapes are compared where both have a colour.
        const auto shape = [](const std::string& name) { return name.rfind("shapes ", 0) == 0; };
        for (const auto& [name, v] : doubled.lengths)
            EXPECT_TRUE(shape(name) || base.lengths.count(name) == 1)
                << scene.name << ": only at 200 %: " << name;
        for (const auto& [name, v] : base.lengths) {
            const auto it = doubled.lengths.find(name);
            if (it == doubled.lengths.end()) {
                if (!shape(name)) ADD_FAILURE() << scene.name << ": only at 100 %: " << name;
                continue;
            }
            // Truncation to whole pixels leaves up to 2 px; in what the library draws, 1-px
            // lines, glyph offsets and text widths rounded up (in a row of tabs) up to 5.
            const float tolerance = shape(name) ? 5.0f : 2.0f;
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(it->second[i], 2 * v[i], tolerance)
                    << scene.name << ": " << name << " [" << i << "]";
        }
    }
}

// At 150 % fonts round to whole pixels and style lengths truncate, so the layout is only
// nearly proportional; what must hold is that everything still fits where it did.
TEST_F(ScaledLayout, NothingOverflowsAtHigherScalesThatFitsAt96Dpi) {
    for (const Scene& scene : kScenes) {
        const Layout base = Draw(scene, 1.0f);
        for (float s : {1.25f, 1.5f, 2.0f}) {
            const Layout scaled = Draw(scene, s);
            for (const std::string& name : scaled.overflowing)
                EXPECT_EQ(base.overflowing.count(name), 1u)
                    << scene.name << " at " << s << ": " << name << " overflows";
        }
    }
}

// Details a user sees at once: the plan card of the sweep fits its content with its fields
// on one line, and the top bar's bottom line runs from one window edge to the other.
TEST_F(ScaledLayout, PlanCardFitsAndTopBarLineSpansTheWindow) {
    const Scene& sweep = kScenes[5];
    ASSERT_STREQ(sweep.name, "Best resolution");
    const ImU32 rule = ImGui::ColorConvertFloat4ToU32(Ui::WithAlpha(Ui::ColBorder, 0.9f));
    char ruleKey[24];
    std::snprintf(ruleKey, sizeof ruleKey, " colour %08X", rule);
    for (float s : {1.0f, 1.5f, 2.0f}) {
        const Layout l = Draw(sweep, s);
        for (const std::string& name : l.overflowing)
            EXPECT_EQ(name.find("##sweepplan"), std::string::npos) << s << ": " << name << " scrolls";
        const float top = l.lengths.at("control ##sfrom")[1];
        for (const char* field : {"control ##sto", "control ##sstep", "control ##ssamples", "control Start Search"})
            EXPECT_EQ(l.lengths.at(field)[1], top) << s << ": " << field;

        bool found = false;
        for (const auto& [name, box] : l.lengths) {
            if (name.find("##topbar") == std::string::npos || name.find(ruleKey) == std::string::npos) continue;
            found = true;
            EXPECT_LE(box[0], 0.5f) << s;
            EXPECT_GE(box[2], ClientSize(s).x - 0.5f) << s;
        }
        EXPECT_TRUE(found) << s << ": the top bar's line";
    }
}

TEST_F(ScaledLayout, ToastScalesWithItsTexts) {
    const auto draw = [&](float scale) {
        StartAt(scale);
        controller.ShowToast("Timer Resolution Applied", "0.500 ms");
        ToastSlot().tick -= 1000; // fully faded in
        PageDriver driver(app, ClientSize(scale));
        driver.Frame();
        // Shadow, fill, outline, strip and the two texts, each in its own colour.
        return ShapesByColour(*ImGui::GetForegroundDrawList());
    };
    const auto base = draw(1.0f);
    ASSERT_GE(base.size(), 6u) << "shadow, fill, outline, strip, title, message";
    for (float s : {1.5f, 2.0f}) {
        const auto scaled = draw(s);
        ASSERT_EQ(scaled.size(), base.size()) << s;
        for (const auto& [colour, box] : base) {
            ASSERT_EQ(scaled.count(colour), 1u) << std::hex << colour;
            // Anti-aliasing fringes stay half a pixel wide at every scale, and glyphs keep
            // the whole-pixel advances of the font baked at its rounded size.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(scaled.at(colour)[i], s * box[i], 2.5f)
                    << s << " colour " << std::hex << colour << " [" << i << "]";
        }
    }
}

TEST_F(ScaledLayout, FeedbackDialogTakesItsScaledWidthWhenTheScaleChangesWhileOpen) {
    CurrentPage() = Ui::Page::Settings;
    SettingsPage().feedbackOpen = true;
    PageDriver driver(app);
    const auto dialog = [] { return ImGui::FindWindowByName("Send Feedback"); };
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) driver.Frame();
    };
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->Size.x, 440.0f);

    dialog()->SizeFull.x = 500.0f; // the user widens it: that stays while the scale does
    settle();
    EXPECT_EQ(dialog()->Size.x, 500.0f);

    for (float s : {1.5f, 1.0f}) {
        TestAccess::ApplyDpi(app, s);
        driver.SetClientSize(ClientSize(s));
        settle();
        EXPECT_EQ(dialog()->Size.x, 440.0f * s) << s;
        EXPECT_NEAR(dialog()->Pos.x + dialog()->Size.x * 0.5f, ClientSize(s).x * 0.5f, 1.0f)
            << "centred again";
    }
}

} // namespace
