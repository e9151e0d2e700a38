#pragma once
// Where the controls of the last frame landed, for the headless interface tests: they
// click the pages with simulated mouse input as a user would, so they need each control's
// rectangle. Pages call NoteItem right after a control; in the program no probe is ever
// installed and the call is one empty-function check.
#include <imgui.h>

#include <functional>

namespace Ui {

// Receives the label a page gave and the control's screen rectangle.
using ItemProbe = std::function<void(const char* label, const ImVec2& min, const ImVec2& max)>;

// Main thread only. An empty probe switches the recording off.
void SetItemProbe(ItemProbe probe);
// Reports the last item (ImGui's "last item") under the given label.
void NoteItem(const char* label);

} // namespace Ui
