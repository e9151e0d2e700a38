#pragma once
// The pages and the shell's overlays: free functions that draw from the controller and
// the state the shell keeps for them, and act through the controller's actions.
// Main thread only, inside a frame.
#include "ui/pages/DashboardState.h"
#include "ui/pages/ProfilesState.h"
#include "ui/pages/SettingsState.h"

class Controller;

namespace Ui {

// readoutMs: the eased value the readout shows this frame.
void DrawDashboard(Controller& controller, PrecisionHistory& history, float readoutMs);
void DrawGamingMode(Controller& controller);
// dialogOpen: the feedback dialog is open (it takes Escape).
void DrawProfiles(Controller& controller, ProfilesState& state, bool dialogOpen);
// tab: the selected tab; sweepProfile: the profile the best step is stored in.
void DrawBenchmark(Controller& controller, int& tab, int& sweepProfile);
void DrawBenchmarkLive(Controller& controller);
void DrawEffectCheck(Controller& controller);
void DrawResolutionSweep(Controller& controller, int& sweepProfile);
void DrawSettings(Controller& controller, SettingsState& state);
void DrawFeedbackDialog(Controller& controller, SettingsState& state);
// The toast in the bottom-right corner of a width x height frame.
void DrawToasts(Controller& controller, float width, float height);

} // namespace Ui
