#pragma once
// The interface shell: builds each frame from the controller and its own state.
//
// Owns: the current page and each page's own state between frames (the Dashboard's
// history and the readout's easing, the Profiles filter and editor, the benchmark tab and
// the sweep's profile, the feedback dialog). Everything else it shows it reads from the
// controller, and every change it makes is a controller action.
// Threads: main thread only, like the interface library. The one exception is the
// feedback send state, which the feedback sender's thread writes (SettingsState.h).
#include "ui/FrameActivity.h"
#include "ui/pages/DashboardState.h"
#include "ui/pages/ProfilesState.h"
#include "ui/pages/SettingsState.h"

#include <cstdint>
#include <functional>
#include <string>

class Controller;
struct TestAccess;

namespace Ui {

// The pages, in the sidebar's order (the sidebar's table is in Shell.cpp).
enum class Page : int { Dashboard = 0, GamingMode = 1, Profiles = 2, Benchmark = 3, Settings = 4 };

class Shell final {
public:
    // One frame, inside the interface library's NewFrame and Render: the top bar, the
    // sidebar, the current page, the feedback dialog and the toast, over width x height.
    void BuildFrame(Controller& controller, float width, float height);
    // What moves in the frame built last (the host's frame schedule asks after each frame).
    FrameActivity Activity(const Controller& controller) const;

    Page CurrentPage() const { return currentPage; }
    // What opens a web address (default: the shell of the system); tests observe with it.
    void SetOpenAddress(std::function<void(const std::string&)> open) { settings.openAddress = std::move(open); }

private:
    friend struct ::TestAccess;

    void OpenPage(Controller& controller, Page page);
    void DrawTopBar(const Controller& controller, float width);
    void DrawSidebar(Controller& controller);
    void DrawPage(Controller& controller);

    Page currentPage = Page::Dashboard;
    bool pageOpened = false;      // the content pane goes back to its top in this frame
    float pageHeight = 0.0f;      // the page's height in the last frame, without the padding
    float readoutMs = -1.0f;      // the readout's eased value (negative before the first frame)
    float readoutTargetMs = 1.0f; // what it eases towards: the value in force
    PrecisionHistory history;     // the Dashboard's history graph
    ProfilesState profiles;       // the Profiles page's filter and editor
    SettingsState settings;       // the feedback dialog the Settings page opens
    int benchmarkTab = 0;         // 0 live monitor, 1 effect check, 2 best resolution
    int sweepProfile = 0;         // the profile the best step is stored in
};

// Toast opacity at an age in milliseconds (fade in 240 ms, fade out over the last 540 ms).
float ToastOpacity(std::uint64_t ageMs);
// The eased display value after one frame of deltaSeconds towards target.
float EaseDisplay(float current, float target, float deltaSeconds);

} // namespace Ui
