// The Profiles page: its rules as tables, then the page clicked and typed into headless,
// with the real profiles.json and a running game monitor that must see every change.
#include "AppTestSupport.h"
#include "ClickDriver.h"
#include "MonitorSpy.h"

#include "core/os/TickCount.h"
#include "core/text/TextConvert.h"
#include "ui/Theme.h"
#include "ui/pages/ProfileRules.h"

#include <algorithm>

namespace {

// Each row gives a filter, both names, and whether the row is shown. ASCII letters match in any
// case, and other bytes must match exactly.
TEST(ProfileRules, FilterIsACaseInsensitiveSubstringOfEitherName) {
    const struct {
        const char* filter;
        const char* process;
        const char* name;
        bool shown;
    } cases[] = {
        {"", "cs2.exe", "Counter-Strike 2", true},
        {"CS", "cs2.exe", "Counter-Strike 2", true},   // process name
        {"CS", "a.exe", "Tactics Squad", true},        // display name
        {"cs", "A.EXE", "TACTICS", true},
        {"STRIKE 2", "cs2.exe", "Counter-Strike 2", true},
        {"cs", "dota2.exe", "Dota 2", false},
        {"xe ", "cs2.exe", "", false},
        {"\xC3\xA9", "a.exe", "Caf\xC3\xA9", true},    // UTF-8 bytes pass through
        {"\xC3\x89", "a.exe", "Caf\xC3\xA9", false},   // ...without case folding outside ASCII
    };
    // The filter is printed in quotes, so an empty filter or one with a trailing space can be read
    // in the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(Ui::ProfileMatchesFilter(c.filter, c.process, c.name), c.shown) << '"' << c.filter << '"';
}

// The 128-byte buffer keeps at most 127 bytes plus the terminator. A character that would cross
// that limit is dropped whole. For example, 126 'a' plus the 2-byte é would need bytes 126 and 127
// and the terminator, so only the 126 'a' are kept.
TEST(ProfileRules, EditBufferHoldsWholeCharactersOnly) {
    const std::string a126(126, 'a');
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {
        {"cs2.exe", "cs2.exe"},
        {std::string(127, 'x'), std::string(127, 'x')},
        {std::string(200, 'x'), std::string(127, 'x')},
        {a126 + "\xC3\xA9", a126},                                    // 2-byte sequence at 126..127
        {std::string(127, 'a') + "\xC3\xA9", std::string(127, 'a')},  // starts right after the cut
        {std::string(125, 'a') + "\xE2\x82\xAC", std::string(125, 'a')},        // 3 bytes at 125..127
        {std::string(124, 'a') + "\xE2\x82\xAC" + "b", std::string(124, 'a') + "\xE2\x82\xAC"}, // fits
        {std::string(124, 'a') + "\xF0\x9F\x8E\xAE", std::string(124, 'a')},    // 4 bytes at 124..127
        {std::string(123, 'a') + "\xF0\x9F\x8E\xAE" + "b", std::string(123, 'a') + "\xF0\x9F\x8E\xAE"},
    };
    for (const auto& c : cases) {
        char buffer[128];
        // The buffer is filled with '#' first, so a missing terminator or leftover bytes would
        // show up in the string that is compared.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        Ui::CopyUtf8Truncated(buffer, sizeof buffer, c.text);
        EXPECT_EQ(std::string(buffer), c.kept) << c.text.size() << " bytes";
    }
}

TEST(ProfileRules, ResolutionColours) {
    const struct {
        double ms;
        ImVec4 colour;
    } cases[] = {{0.4, Ui::ColGreen},  {0.5, Ui::ColGreen}, {0.51, Ui::ColAccent},
                 {1.0, Ui::ColAccent}, {1.1, Ui::ColAmber}, {15.625, Ui::ColAmber}};
    for (const auto& c : cases) {
        const ImVec4 got = Ui::ResolutionColour(c.ms);
        // Exact float comparison: the result must be the theme constant itself, not a colour close
        // to it.
        EXPECT_TRUE(got.x == c.colour.x && got.y == c.colour.y && got.z == c.colour.z && got.w == c.colour.w)
            << c.ms << " ms";
    }
}

// Fixture for the Profiles page: the monitor is given the controller's profiles and started, so
// WaitForList can later check that each change reaches the running worker. No frame is drawn here,
// so a test that replaces the profiles does so before the page is first drawn.
class ProfilesPage : public AppTest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(InitImGui());
        spy.Attach(controller);
        TestAccess::Monitor(controller)->SetProfiles(controller.Profiles());
        TestAccess::Monitor(controller)->Start();
        controller.SetEventObserver([this](const std::string& name, const nlohmann::json& params) {
            events.emplace_back(name, params);
        });
        CurrentPage() = Ui::Page::Profiles;
    }

    Ui::ProfilesState& Editor() { return TestAccess::ProfilesPage(shell); }
    // Empty when profiles.json was never written, which is what the check for a refused save
    // relies on.
    std::string ProfilesFile() const { return StoreTest::ReadBytes(folder.File("profiles.json")); }
    nlohmann::json SavedProfiles() const { return nlohmann::json::parse(ProfilesFile()); }

    // The process names of the table's rows in the last frame, in order.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        // A row is any drawn label that contains ".exe".
        for (const std::string& label : driver.Drawn())
            if (label.find(".exe") != std::string::npos) rows.push_back(label);
        return rows;
    }

    ControllerTest::MonitorSpy spy;
    AppTest::ClickDriver driver{app};
    std::vector<std::pair<std::string, nlohmann::json>> events;
};

TEST_F(ProfilesPage, FilterShowsRowsMatchingEitherNameInAnyCase) {
    // "CS" matches cs2.exe through its process name and a.exe through "Tactics Squad", and matches
    // nothing in b.exe.
    Profiles().profiles = {
        {L"cs2.exe", L"X", 0.5}, {L"a.exe", L"Tactics Squad", 1.0}, {L"b.exe", L"Other", 2.0}};
    driver.Frame();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"cs2.exe", "a.exe", "b.exe"}));
    driver.Click("##filter");
    driver.Type("CS");
    EXPECT_STREQ(Editor().filter, "CS");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"cs2.exe", "a.exe"}));
    driver.SelectAll();
    driver.Type("zzz");
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ProfilesPage, AddEditAndRemoveReachTheFileAndTheMonitor) {
    // The new profile is added after the built-in ones, so it becomes the last entry at index
    // builtIn.
    const std::size_t builtIn = controller.Profiles().size();

    driver.Click("+ Add");
    driver.Click("##ep");
    driver.Type("game.exe");
    driver.Click("##en");
    driver.Type("My Game");
    driver.Click("Save");
    EXPECT_FALSE(Editor().profileEditOpen);
    nlohmann::json saved = SavedProfiles();
    ASSERT_EQ(saved.size(), builtIn + 1);
    // No resolution was entered, so the new profile gets 0.5 ms.
    EXPECT_EQ(saved.back(), (nlohmann::json{{"name", "My Game"}, {"process", "game.exe"}, {"resMs", 0.5}}));
    EXPECT_TRUE(spy.WaitForList(controller.Profiles()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "profile_created");
    EXPECT_EQ(events[0].second,
              (nlohmann::json{{"name", "My Game"}, {"process", "game.exe"}, {"resolution_ms", 0.5}}));

    // Clicking a row selects it and opens the editor on it, with the name buffer filled from the
    // profile.
    driver.Click("game.exe"); // select the row: the editor opens on it
    ASSERT_TRUE(Editor().profileEditOpen);
    EXPECT_EQ(Editor().profileEditIndex, static_cast<int>(builtIn));
    EXPECT_STREQ(Editor().profileEditName, "My Game");
    driver.Click("##en");
    driver.SelectAll();
    driver.Type("Renamed");
    driver.Click("Save");
    saved = SavedProfiles();
    ASSERT_EQ(saved.size(), builtIn + 1);
    EXPECT_EQ(saved.back()["name"], "Renamed");
    EXPECT_EQ(saved.back()["process"], "game.exe");
    EXPECT_TRUE(spy.WaitForList(controller.Profiles()));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, "profile_updated");
    EXPECT_EQ(events[1].second["name"], "Renamed");

    // The selection stayed: Remove is offered for it and takes it out everywhere.
    driver.Click("Remove");
    EXPECT_EQ(SavedProfiles().size(), builtIn);
    EXPECT_EQ(controller.Profiles().size(), builtIn);
    EXPECT_TRUE(spy.WaitForList(controller.Profiles()));
    EXPECT_EQ(Editor().profileEditIndex, -1);
    EXPECT_FALSE(Editor().profileEditOpen);
    driver.Frame();
    EXPECT_FALSE(driver.Has("Remove"));
    EXPECT_EQ(events.size(), 2u) << "a removal sends no usage event";
}

TEST_F(ProfilesPage, SavingWithoutAProcessNameSaysWhyAndKeepsTheEditor) {
    const std::vector<Core::GameProfile> before = controller.Profiles();
    driver.Click("+ Add");
    driver.Click("##en");
    driver.Type("Nameless");
    driver.Click("Save");
    EXPECT_TRUE(Editor().profileEditOpen) << "left open to fill the name in";
    EXPECT_STREQ(Editor().profileEditName, "Nameless");
    EXPECT_EQ(ToastTitle(), "Profile Not Saved");
    EXPECT_TRUE(controller.CurrentToast().failure);
    EXPECT_EQ(controller.Profiles().size(), before.size());
    // The file stays empty: the refused save wrote nothing.
    EXPECT_TRUE(ProfilesFile().empty()) << "nothing saved";
    EXPECT_TRUE(events.empty());

    driver.Click("##ep");
    driver.Type("nameless.exe");
    driver.Click("Save");
    EXPECT_FALSE(Editor().profileEditOpen);
    EXPECT_EQ(controller.Profiles().size(), before.size() + 1);
}

// A removal is offered back for a few seconds, in the Remove button's place; Undo puts the
// profile back at its row, in the file and in the monitor's list.
TEST_F(ProfilesPage, ARemovedProfileCanBeBroughtBack) {
    const std::vector<Core::GameProfile> before = controller.Profiles();
    // At least three rows are needed, so the removed second row has a neighbour on each side and
    // "back at its place" means something.
    ASSERT_GE(before.size(), 3u);
    driver.Click(Core::WideToUtf8(before[1].process).c_str()); // the second row
    ASSERT_EQ(Editor().profileEditIndex, 1);
    driver.Click("Remove");
    EXPECT_EQ(controller.Profiles().size(), before.size() - 1);
    driver.Frame();
    ASSERT_TRUE(driver.Has("Undo Remove"));
    driver.Click("Undo Remove");
    // Compares process, name and resMs one element at a time, and the lengths must be equal as
    // well.
    const auto same = [](const std::vector<Core::GameProfile>& a, const std::vector<Core::GameProfile>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.process == y.process && x.name == y.name && x.resMs == y.resMs;
        });
    };
    EXPECT_TRUE(same(controller.Profiles(), before)) << "back at its place";
    EXPECT_EQ(SavedProfiles().size(), before.size());
    EXPECT_TRUE(spy.WaitForList(controller.Profiles()));
    driver.Frame();
    EXPECT_FALSE(driver.Has("Undo Remove")) << "offered once";

    // The offer ends after its few seconds.
    driver.Click(Core::WideToUtf8(before[0].process).c_str());
    driver.Click("Remove");
    // Undo is possible right after the removal and no longer possible kUndoRemoveMs later.
    EXPECT_TRUE(controller.CanUndoRemove(Core::TickCountMs()));
    EXPECT_FALSE(controller.CanUndoRemove(Core::TickCountMs() + Controller::kUndoRemoveMs));
}

TEST_F(ProfilesPage, LongNamesAreCutAtACharacterBoundaryAndSaveIntact) {
    // 126 + 2 and 125 + 3 bytes: a cut at 127 bytes would split the last character.
    const std::string name = std::string(126, 'n') + "\xC3\xA9";
    const std::string process = std::string(125, 'p') + "\xE2\x82\xAC";
    Profiles().profiles = {{Core::Utf8ToWide(process), Core::Utf8ToWide(name), 1.0}};
    driver.Click(process);
    ASSERT_TRUE(Editor().profileEditOpen);
    // The editor's buffers hold whole characters, so the 2-byte and 3-byte endings are dropped.
    // Saving writes those buffers, so the file and the controller get the shortened names without
    // any half character.
    EXPECT_EQ(std::string(Editor().profileEditName), std::string(126, 'n'));
    EXPECT_EQ(std::string(Editor().profileEditProcess), std::string(125, 'p'));
    driver.Click("Save");
    const nlohmann::json saved = SavedProfiles();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["name"], std::string(126, 'n'));
    EXPECT_EQ(saved[0]["process"], std::string(125, 'p'));
    EXPECT_EQ(controller.Profiles()[0].name, std::wstring(126, L'n'));
}

} // namespace
