#pragma once
// The interface builds against Dear ImGui 1.90.1 (what Debian packages) and 1.91.x
// (what the design was drawn against). The few identifiers renamed between them are
// mapped here; nothing else in the tree may depend on the version.
#include <imgui.h>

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

} // namespace Ui::Compat
