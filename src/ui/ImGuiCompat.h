#pragma once
// The interface builds against Dear ImGui 1.90.1 (what Debian packages) and 1.91.x
// (what the design was drawn against). The few identifiers renamed between them are
// mapped here; nothing else in the tree may depend on the version.
#include <imgui.h>
#include <imgui_internal.h>

#if IMGUI_VERSION_NUM < 19110
// 1.91.1 renamed the child-border flag.
#define ImGuiChildFlags_Borders ImGuiChildFlags_Border
#endif

namespace Ui::Compat {

#if IMGUI_VERSION_NUM >= 19090
// 1.90.9 renamed the tab colour slots and added the selected-tab overline.
inline constexpr ImGuiCol ColTabSelected = ImGuiCol_TabSelected;
inline constexpr ImGuiCol ColTabDimmed = ImGuiCol_TabDimmed;
inline constexpr ImGuiCol ColTabDimmedSelected = ImGuiCol_TabDimmedSelected;
inline constexpr ImGuiCol ColTabSelectedOverline = ImGuiCol_TabSelectedOverline;
inline constexpr bool HasTabOverline = true;
#else
inline constexpr ImGuiCol ColTabSelected = ImGuiCol_TabActive;
inline constexpr ImGuiCol ColTabDimmed = ImGuiCol_TabUnfocused;
inline constexpr ImGuiCol ColTabDimmedSelected = ImGuiCol_TabUnfocusedActive;
inline constexpr ImGuiCol ColTabSelectedOverline = ImGuiCol_COUNT; // no such slot
inline constexpr bool HasTabOverline = false;
#endif

#if IMGUI_VERSION_NUM >= 19140
// 1.91.4 renamed the keyboard focus highlight to the navigation cursor.
inline constexpr ImGuiCol ColNavCursor = ImGuiCol_NavCursor;
inline bool NavCursorShown() { return GImGui->NavCursorVisible; }
inline void ShowNavCursor(bool shown) { GImGui->NavCursorVisible = shown; }
#else
inline constexpr ImGuiCol ColNavCursor = ImGuiCol_NavHighlight;
inline bool NavCursorShown() { return !GImGui->NavDisableHighlight; }
inline void ShowNavCursor(bool shown) { GImGui->NavDisableHighlight = !shown; }
#endif

// A child window whose items Tab and the arrow keys reach as if they were its parent's:
// without it keyboard navigation stops at the child's edge. 1.90.9 moved the flag from the
// window flags to the child flags.
#if IMGUI_VERSION_NUM >= 19090
inline constexpr ImGuiChildFlags ChildNavFlattened = ImGuiChildFlags_NavFlattened;
inline constexpr ImGuiWindowFlags WindowNavFlattened = 0;
#else
inline constexpr ImGuiChildFlags ChildNavFlattened = 0;
inline constexpr ImGuiWindowFlags WindowNavFlattened = ImGuiWindowFlags_NavFlattened;
#endif

} // namespace Ui::Compat
