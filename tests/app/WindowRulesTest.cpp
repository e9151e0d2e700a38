// The window's decisions that real Windows exercises and Wine does not: placement on a
// monitor layout, recovery from a lost device, frame pacing on a fine clock, the tray's
// notifications.
#include "app/DeviceRecovery.h"
#include "app/FramePacer.h"
#include "app/TitleBar.h"
#include "app/TrayIcon.h"
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using Placement::Monitor;
using Placement::Rect;
using Placement::Size;

namespace {

const Size kWindow{936, 679};
// A 1920x1080 primary (taskbar at the bottom), a 1280x1024 monitor to its left, one to
// the right set higher, and a 150 % one above: all but the primary have negative
// coordinates somewhere, as Windows gives them.
const Monitor kPrimary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
const Monitor kLeft{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}};
const Monitor kRight{{1920, -200, 3840, 880}, {1920, -200, 3840, 880}};
const Monitor kAbove{{0, -1080, 1920, 0}, {0, -1080, 1920, 0}, 144};

TEST(WindowPlacement, SavedPositionIsUsedWhereTheTitleBarCanBeGrabbed) {
    struct Case {
        const char* what;
        int x, y;
        std::vector<Monitor> monitors;
        bool used;
    };
    const std::vector<Monitor> desk{kLeft, kPrimary, kRight, kAbove};
    const Case cases[] = {
        {"the file's default: the system places", -1, -1, desk, false},
        {"on the primary", 100, 100, {kPrimary}, true},
        {"on the monitor to the left", -1200, 100, desk, true},
        {"on the monitor above", 300, -900, desk, true},
        {"on the right one, set higher", 2000, -150, desk, true},
        {"straddling the left and the primary", -300, 200, desk, true},
        {"x alone at -1 is a position", -1, 100, {kPrimary}, true},
        {"y alone at -1: title bar off the only monitor", 100, -1, {kPrimary}, false},
        {"title bar above the only monitor", 50, -500, {kPrimary}, false},
        {"left monitor since unplugged", -1200, 100, {kPrimary}, false},
        {"right monitor since unplugged", 2000, 100, {kPrimary}, false},
        // The grab square along each edge of the primary's work area, 48 pixels at 96 DPI.
        {"48 pixels left on the left edge", -888, 100, {kPrimary}, true},
        {"47 pixels left on the left edge", -889, 100, {kPrimary}, false},
        {"48 pixels left on the right edge", 1872, 100, {kPrimary}, true},
        {"47 pixels left on the right edge", 1873, 100, {kPrimary}, false},
        {"48 rows above the taskbar", 100, 992, {kPrimary}, true},
        {"47 rows above the taskbar", 100, 993, {kPrimary}, false},
        {"title bar on the taskbar", 100, 1050, {kPrimary}, false},
        // At 150 % the grab square is 72 pixels: 60 rows are enough at 96 DPI, not there.
        {"60 rows at the bottom of the 150 % monitor", 300, -60, {kAbove}, false},
        {"72 rows at the bottom of the 150 % monitor", 300, -72, {kAbove}, true},
        {"far to the right", 100000, 100, desk, false},
        {"far down", 100, 100000, desk, false},
        {"near INT_MAX does not overflow", 2147483000, 2147483000, desk, false},
        {"near INT_MIN does not overflow", -2147483000, -2147483000, desk, false},
        {"no monitors reported", 100, 100, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Placement::UseSavedPosition(c.x, c.y, kWindow, c.monitors), c.used) << c.what;
}

TEST(WindowPlacement, StartKeepsASavedPositionAndFitsAChosenOne) {
    const Rect work{0, 0, 1600, 860};
    struct Case {
        const char* what;
        Rect window;
        bool saved;
        Rect placed;
    };
    const Case cases[] = {
        {"saved, half off the left edge", {-400, 100, 536, 779}, true, {-400, 100, 536, 779}},
        {"saved, sticking out right and down at 150 %", {800, 400, 2202, 1413}, true, {198, 0, 1600, 860}},
        {"saved, larger than the work area", {-100, 0, 1768, 1348}, true, {0, 0, 1600, 860}},
        {"system's choice sticking out", {1000, 500, 1936, 1179}, false, {664, 181, 1600, 860}},
        {"system's choice inside", {100, 100, 1036, 779}, false, {100, 100, 1036, 779}},
    };
    for (const Case& c : cases) EXPECT_EQ(Placement::StartRect(c.window, work, c.saved), c.placed) << c.what;
}

TEST(WindowPlacement, DpiChangeSuggestionIsTakenUnchangedDuringADrag) {
    // Dragged from a 100 % monitor onto a 150 % one on its left: Windows suggests the
    // rectangle that keeps the cursor on the title bar, partly still over the old monitor.
    const Rect suggested{-500, 100, 902, 1113};
    EXPECT_EQ(Placement::RectForDpiChange(suggested, kLeft.work, true), suggested);
    // The same change outside a drag (the scaling was changed in Settings): moved into
    // the work area of the monitor.
    EXPECT_EQ(Placement::RectForDpiChange(suggested, kLeft.work, false), (Rect{-1280, 11, 0, 1024}));
    const Rect inside{-1200, 0, -300, 700};
    EXPECT_EQ(Placement::RectForDpiChange(inside, kLeft.work, false), inside);
}

TEST(WindowPlacement, WindowIsFittedIntoTheWorkArea) {
    const Rect work{0, 0, 1600, 860};
    struct Case {
        const char* what;
        Rect window, fitted;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 1036, 779}, {100, 100, 1036, 779}},
        {"too tall at 150 %", {0, 0, 1404, 1018}, {0, 0, 1404, 860}},
        {"too large at 200 %", {50, 50, 1922, 1408}, {0, 0, 1600, 860}},
        {"sticking out right and down", {1000, 500, 1936, 1179}, {664, 181, 1600, 860}},
        {"left of the area", {-300, 10, 636, 689}, {0, 10, 936, 689}},
    };
    for (const Case& c : cases) EXPECT_EQ(Placement::FitToWorkArea(c.window, work), c.fitted) << c.what;
    // A work area on a monitor left of the primary.
    EXPECT_EQ(Placement::FitToWorkArea({-200, 0, 736, 679}, kLeft.work), (Rect{-936, 0, 0, 679}));
}

TEST(WindowPlacement, OuterSizeScalesTheClientAndAddsTheFrameAtTheDpi) {
    const Size frame96{16, 39};
    EXPECT_EQ(Placement::OuterSize(frame96, frame96, 1.0f), (Size{936, 679}));
    // 920 x 640 client: 1380 x 960 at 150 %, 1840 x 1280 at 200 %, 1150 x 800 at 125 %.
    EXPECT_EQ(Placement::OuterSize(frame96, {22, 53}, 1.5f), (Size{1402, 1013}));
    EXPECT_EQ(Placement::OuterSize(frame96, {28, 68}, 2.0f), (Size{1868, 1348}));
    EXPECT_EQ(Placement::OuterSize(frame96, {20, 46}, 1.25f), (Size{1170, 846}));
}

TEST(WindowPlacement, MinimumSizeScalesWithTheDpiWithinTheWorkArea) {
    const Size frame96{16, 39};
    const Rect large{0, 0, 3840, 2100};
    struct Case {
        const char* what;
        Size frameNow;
        float scale;
        Rect work;
        Size min;
    };
    // The 96-DPI minimum's client is 624 x 441.
    const Case cases[] = {
        {"96 DPI: unchanged", frame96, 1.0f, large, {640, 480}},
        {"125 %", {20, 46}, 1.25f, large, {800, 597}},
        {"150 %", {22, 53}, 1.5f, large, {958, 715}},
        {"175 %", {26, 60}, 1.75f, large, {1118, 832}},
        {"200 %", {28, 68}, 2.0f, large, {1276, 950}},
        {"200 % on 1366 x 768: cut to the work area", {28, 68}, 2.0f, {0, 0, 1366, 728}, {1276, 728}},
        {"300 % on 1366 x 768", {36, 90}, 3.0f, {0, 0, 1366, 728}, {1366, 728}},
        {"no work area known", {28, 68}, 2.0f, {}, {1276, 950}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Placement::MinTrackSize(frame96, c.frameNow, c.scale, c.work), c.min) << c.what;
}

TEST(WindowPlacement, MinimisedParkingPlaceIsNeverRecorded) {
    EXPECT_TRUE(Placement::ShouldRecordPosition(false, 120, 80));
    EXPECT_TRUE(Placement::ShouldRecordPosition(false, -1200, 80)); // a monitor on the left
    EXPECT_FALSE(Placement::ShouldRecordPosition(true, 120, 80));
    EXPECT_FALSE(Placement::ShouldRecordPosition(false, -32000, -32000));
}

constexpr std::int32_t kDeviceRemoved = static_cast<std::int32_t>(0x887A0005u);
constexpr std::int32_t kDeviceReset = static_cast<std::int32_t>(0x887A0007u);
constexpr std::int32_t kOccluded = 0x087A0001;

TEST(DeviceRecovery, PresentResultsAreClassified) {
    EXPECT_EQ(ClassifyPresent(0), PresentOutcome::Shown);
    EXPECT_EQ(ClassifyPresent(kOccluded), PresentOutcome::Occluded);
    EXPECT_EQ(ClassifyPresent(kDeviceRemoved), PresentOutcome::DeviceLost);
    EXPECT_EQ(ClassifyPresent(kDeviceReset), PresentOutcome::DeviceLost);
    EXPECT_EQ(ClassifyPresent(static_cast<std::int32_t>(0x887A0006u)), PresentOutcome::DeviceLost); // hung
    EXPECT_EQ(ClassifyPresent(static_cast<std::int32_t>(0x887A0020u)), PresentOutcome::DeviceLost); // driver
    EXPECT_EQ(ClassifyPresent(static_cast<std::int32_t>(0x80070057u)), PresentOutcome::Shown); // E_INVALIDARG
}

TEST(DeviceRecovery, LostDeviceIsMadeAgainOnce) {
    DeviceRecovery r;
    int calls = 0;
    r.recreate = [&] { return ++calls, true; };
    EXPECT_EQ(r.Report(0, 0.0), PresentOutcome::Shown);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(r.Report(kDeviceRemoved, 10.0), PresentOutcome::DeviceLost);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(r.Lost());
    EXPECT_EQ(r.Poll(20.0), 0.0);
    EXPECT_EQ(calls, 1);
    // A later loss is handled the same way.
    r.Report(kDeviceReset, 5000.0);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(r.Lost());
}

TEST(DeviceRecovery, FailedRecreationBacksOffUntilItSucceeds) {
    DeviceRecovery r;
    std::vector<double> attempts;
    double now = 0.0;
    bool adapterBack = false;
    r.recreate = [&] {
        attempts.push_back(now);
        return adapterBack;
    };
    r.Report(kDeviceRemoved, now);
    ASSERT_TRUE(r.Lost());
    // The loop polls every millisecond, as fast as anything could: attempts still come
    // only after growing pauses, capped.
    for (; now <= 40000.0; now += 1.0) r.Poll(now);
    ASSERT_GE(attempts.size(), 6u);
    EXPECT_LE(attempts.size(), 12u);
    for (std::size_t i = 1; i < attempts.size(); ++i) {
        const double pause = attempts[i] - attempts[i - 1];
        const double expected =
            std::min(DeviceRecovery::kFirstPauseMs * std::pow(2.0, double(i - 1)), DeviceRecovery::kLongestPauseMs);
        EXPECT_NEAR(pause, expected, 1.0) << "attempt " << i;
    }
    EXPECT_TRUE(r.Lost());
    EXPECT_GT(r.Poll(now), 0.0); // the loop is told how long to wait
    adapterBack = true;
    now = r.NextAttemptMs();
    EXPECT_EQ(r.Poll(now), 0.0);
    EXPECT_FALSE(r.Lost());
    // Without a way to recreate, it stays lost and keeps pausing.
    DeviceRecovery none;
    none.Report(kDeviceRemoved, 0.0);
    EXPECT_TRUE(none.Lost());
    EXPECT_NEAR(none.Poll(1.0), DeviceRecovery::kFirstPauseMs - 1.0, 1e-9);
}

// A loop driven by a fake fine clock: each frame costs `workMs`, Present waits for the
// next vertical blank of a display at `displayHz` when `vsync`, or returns after 0.2 ms.
struct LoopSim {
    double displayHz;
    bool vsync;
    double workMs = 3.0;
    // Ms past a due time at which a wait ends (the grain of the wait).
    double wakeLateMs = 0.6;

    std::vector<double> Run(FramePacer& pacer, int frames) {
        const double blank = 1000.0 / displayHz;
        std::vector<double> presents;
        double now = 0.0;
        for (int i = 0; i < frames; ++i) {
            const double frameStart = now;
            now += workMs;
            const double presentStart = now;
            now = vsync ? (std::floor(now / blank) + 1.0) * blank : now + 0.2;
            presents.push_back(now);
            const double wait = pacer.AfterPresent(frameStart, presentStart, now);
            if (wait >= 1.0) now += std::floor(wait) + wakeLateMs; // MsgWait's whole milliseconds
        }
        return presents;
    }
};

TEST(FramePacer, PresentThatWaitsForVerticalBlankIsNotDelayedFurther) {
    for (double hz : {60.0, 120.0, 144.0}) {
        FramePacer pacer(hz);
        LoopSim sim{hz, true};
        const std::vector<double> presents = sim.Run(pacer, 600);
        // One frame per blank: no blank is skipped, at any rate.
        for (std::size_t i = 1; i < presents.size(); ++i)
            ASSERT_NEAR(presents[i] - presents[i - 1], 1000.0 / hz, 1e-6) << hz << " Hz, frame " << i;
    }
}

TEST(FramePacer, LoopHoldsItselfToTheRefreshRateWherePresentDoesNotWait) {
    for (double hz : {60.0, 144.0}) {
        FramePacer pacer(hz);
        LoopSim sim{hz, false};
        const std::vector<double> presents = sim.Run(pacer, 601);
        const double seconds = (presents.back() - presents.front()) / 1000.0;
        // 600 periods: late wake-ups are made up on the next frame, so the rate holds.
        EXPECT_NEAR(600.0 / seconds, hz, hz * 0.03) << hz << " Hz";
    }
    // A frame slower than a period is not followed by a burst of catch-up frames.
    FramePacer pacer(60.0);
    EXPECT_NEAR(pacer.AfterPresent(0.0, 3.0, 3.2), 1000.0 / 60.0 - 3.2, 1e-9);
    EXPECT_EQ(pacer.AfterPresent(16.7, 60.0, 60.2), 0.0);
    EXPECT_NEAR(pacer.AfterPresent(60.2, 63.0, 63.2), 60.2 + 1000.0 / 60.0 - 63.2, 1e-9);
}

TEST(FramePacer, RefreshRatesWindowsCannotTellAreSixty) {
    for (double hz : {0.0, 1.0, 1000.0, -5.0, std::nan("")}) {
        FramePacer pacer;
        pacer.SetRefreshRate(hz);
        EXPECT_NEAR(pacer.PeriodMs(), 1000.0 / 60.0, 1e-9) << hz;
    }
    FramePacer pacer;
    pacer.SetRefreshRate(144.0);
    EXPECT_NEAR(pacer.PeriodMs(), 1000.0 / 144.0, 1e-9);
}

TEST(TrayNotifications, EachEventAsksForOneThing) {
    using Core::TrayAction;
    struct Case {
        unsigned int event;
        bool version4;
        TrayAction action;
    };
    const Case cases[] = {
        {Core::kTrayDoubleClick, true, TrayAction::ToggleWindow},
        {Core::kTrayDoubleClick, false, TrayAction::ToggleWindow},
        {Core::kTrayKeySelect, true, TrayAction::ShowWindow}, // Enter may come twice: show, never toggle
        {Core::kTrayContextMenu, true, TrayAction::ShowMenu},
        {Core::kTrayRightUp, true, TrayAction::None}, // the WM_CONTEXTMENU after it opens the menu
        {Core::kTrayRightUp, false, TrayAction::ShowMenu},
        {Core::kTraySelect, true, TrayAction::None},
        {0x0200 /* mouse move */, true, TrayAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Core::TrayActionFor(c.event, c.version4), c.action) << std::hex << c.event << " v4=" << c.version4;
}

// With version 4 the menu opens where the notification says: the pointer for a click, the
// icon's anchor for the keyboard (the pointer may be anywhere then). Coordinates are
// signed words: monitors left of or above the primary are negative.
TEST(TrayMenu, OpensAtTheAnchorVersionFourPasses) {
    using Core::TrayPoint;
    const auto pack = [](int x, int y) {
        return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(x)) |
               (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(y)) << 16);
    };
    EXPECT_EQ(Core::TrayMenuAnchor(true, pack(1850, 1060)), (TrayPoint{1850, 1060}));
    EXPECT_EQ(Core::TrayMenuAnchor(true, pack(-1200, 1000)), (TrayPoint{-1200, 1000}));
    EXPECT_EQ(Core::TrayMenuAnchor(true, pack(300, -40)), (TrayPoint{300, -40}));
    EXPECT_EQ(Core::TrayMenuAnchor(true, pack(0, 0)), (TrayPoint{0, 0}));
    // High bits above the two words (a 64-bit wParam) are not part of the point.
    EXPECT_EQ(Core::TrayMenuAnchor(true, pack(10, 20) | (std::uintptr_t{0xABCD} << 32)), (TrayPoint{10, 20}));
    // Before version 4 wParam holds the icon's id: the pointer's position is used.
    EXPECT_FALSE(Core::TrayMenuAnchor(false, pack(1850, 1060)).has_value());
}

// The attribute for a dark title bar, by Windows build: 20 from 2004 on, 19 for 1809 to
// 1909 (which refuse 20), none before; both, newest first, when the build is unknown.
TEST(TitleBar, DarkModeAttributeByBuild) {
    using List = std::vector<unsigned long>;
    const struct {
        unsigned long build;
        List attributes;
    } cases[] = {
        {22631, List{20}}, // Windows 11 23H2
        {19045, List{20}}, // Windows 10 22H2
        {19041, List{20}}, // 2004, the first to know 20
        {19040, List{19}},
        {18363, List{19}}, // 1909
        {17763, List{19}}, // 1809, the first with a dark title bar
        {17134, List{}},   // 1803
        {10240, List{}},   // 1507
        {0, List{20, 19}}, // the version could not be read
    };
    for (const auto& c : cases) EXPECT_EQ(TitleBar::DarkModeAttributes(c.build), c.attributes) << c.build;
}

// The tray menu's check mark goes where the Dashboard's selection goes: the preset in
// force, or Restore Default when nothing is held.
TEST(TrayMenu, CheckMarkOnThePresetInForce) {
    const struct {
        bool held;
        std::uint32_t units;
        unsigned int checked;
    } cases[] = {
        {false, 0, Core::ID_TRAY_RESTORE},
        {true, 5000, Core::ID_TRAY_SET_05},
        {true, 4883, Core::ID_TRAY_SET_05}, // the system rounds 0.5 ms
        {true, 10000, Core::ID_TRAY_SET_10},
        {true, 9766, Core::ID_TRAY_SET_10},
        {true, 20000, 0u}, // 2 ms from the Dashboard: no tray preset
        {true, 156250, 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(Core::TrayCheckedCommand(c.held, c.units), c.checked) << c.units;
}

} // namespace
