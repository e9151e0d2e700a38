// Page 2, "Profiles": the per-game profiles in a filterable table, edited in place. Every
// change is saved to profiles.json at once and handed to the game monitor as a copy.
#include "control/Controller.h"
#include "core/os/TickCount.h"
#include "core/text/TextConvert.h"
#include "ui/ItemProbe.h"
#include "ui/Theme.h"
#include "ui/pages/Pages.h"
#include "ui/pages/ProfileRules.h"

#include <algorithm>
#include <string>

namespace Ui {
namespace {

constexpr ImVec4 kNameDim{0.6644f, 0.7029f, 0.7678f, 1.0f}; // ColTextDim x 1.1
// Lengths at 96 DPI; every use goes through Px.
constexpr float kRowHeight = 26.0f;
constexpr float kSelectableHeight = 22.0f;
constexpr float kEditorHeight = 126.0f;

bool IndexInRange(int index, const std::vector<Core::GameProfile>& list) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

void SaveEdit(Controller& controller, ProfilesState& st) {
    const std::wstring process = Core::Utf8ToWide(st.profileEditProcess);
    const std::wstring name = Core::Utf8ToWide(st.profileEditName);
    const double ms = Ui::MsFromSlider(st.profileEditMs);
    if (process.empty()) {
        // Nothing to match a game by: say so, and leave the editor open to fill it in.
        controller.ShowFailureToast("Profile Not Saved", "Enter the game's process name, e.g. cs2.exe");
        return;
    }
    st.profileEditOpen = false; // the selection index stays

    // Saved, handed to the monitor and reported by the controller; an index whose profile
    // is gone changes nothing.
    if (st.profileEditIndex < 0) controller.AddProfile({process, name, ms});
    else controller.UpdateProfile(st.profileEditIndex, {process, name, ms});
}

// Room under the table: the Remove button's row always (so that the table keeps its size
// when a row is selected), and the editor card while it is open. The table shrinks first,
// down to its smallest; below that the page scrolls.
float RoomBelowTable(const ProfilesState& st) {
    const float sp = ImGui::GetStyle().ItemSpacing.y;
    float below = sp + sp + ImGui::GetFrameHeight(); // after the table, Spacing, Remove
    if (st.profileEditOpen) below += sp + sp + Px(kEditorHeight); // after Remove, Spacing, the card
    return below;
}

void DrawTable(const Controller& controller, ProfilesState& st) {
    float h = ImGui::GetContentRegionAvail().y - RoomBelowTable(st);
    h = std::max(h, Px(60.0f)); // a very small window still shows the header and a row
    const ImGuiTableFlags flags =
        ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY;
    // Room between the texts and the borders: the table takes its side padding when it
    // begins, and each row its top and bottom padding when it starts, so the header row
    // gets more height than the rows (whose height is kRowHeight).
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, Px({8, 6}));
    if (!ImGui::BeginTable("##profiles", 3, flags, {0, h})) {
        ImGui::PopStyleVar();
        return;
    }
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Process", ImGuiTableColumnFlags_WidthStretch, 0.38f);
    ImGui::TableSetupColumn("Game", ImGuiTableColumnFlags_WidthStretch, 0.42f);
    ImGui::TableSetupColumn("Resolution", ImGuiTableColumnFlags_WidthFixed, Px(90.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, ColTextDim);
    ImGui::TableHeadersRow();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();

    // Every cell's text sits in the middle of the row selector, like the selector's own.
    const float textDrop = (Px(kSelectableHeight) - ImGui::GetTextLineHeight()) * 0.5f;
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, {0.0f, 0.5f});
    const std::vector<Core::GameProfile>& list = controller.Profiles();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const Core::GameProfile& p = list[static_cast<std::size_t>(i)];
        const std::string process = Core::WideToUtf8(p.process);
        const std::string name = Core::WideToUtf8(p.name);
        if (!ProfileMatchesFilter(st.filter, process, name)) continue;

        const bool selected = st.profileEditIndex == i;
        ImGui::TableNextRow(ImGuiTableRowFlags_None, Px(kRowHeight));
        ImGui::TableSetColumnIndex(0);
        ImGui::PushID(i);
        if (ImGui::Selectable(process.c_str(), selected,
                              ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowOverlap,
                              {0, Px(kSelectableHeight)})) {
            st.profileEditIndex = i;
            // Whole characters only: a cut inside a UTF-8 sequence would be saved as a
            // corrupted name.
            CopyUtf8Truncated(st.profileEditProcess, sizeof st.profileEditProcess, process);
            CopyUtf8Truncated(st.profileEditName, sizeof st.profileEditName, name);
            st.profileEditMs = static_cast<float>(p.resMs);
            st.profileEditOpen = true;
        }
        NoteItem(process.c_str());
        ImGui::PopID();
        ImGui::TableSetColumnIndex(1);
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + textDrop);
        ImGui::TextColored(selected ? ColText : kNameDim, "%s", name.c_str());
        ImGui::TableSetColumnIndex(2);
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + textDrop);
        ImGui::TextColored(ResolutionColour(p.resMs), "%.1f ms", p.resMs);
    }
    ImGui::PopStyleVar();
    // The rows scroll in a window of their own: the keyboard reaches the table as one stop,
    // Enter goes in, the arrow keys move between rows and Escape comes back out.
    st.tableFocused = ImGui::IsWindowFocused();
    ImGui::EndTable();
    NoteItem("##profiles");
}

void DrawEditor(Controller& controller, ProfilesState& st) {
    ImGui::Spacing();
    if (BeginCard("##pedit", {0, Px(kEditorHeight)})) {
        ImGui::PushFont(Font(FontSmall));
        if (st.profileEditIndex < 0) ImGui::TextColored(ColGreen, "NEW PROFILE");
        else ImGui::TextColored(ColAccent, "EDIT PROFILE");
        ImGui::PopFont();
        ImGui::Spacing();

        const float fieldWidth = (ImGui::GetContentRegionAvail().x - Px(8.0f)) * 0.5f;
        ImGui::SetNextItemWidth(fieldWidth);
        ImGui::InputText("##ep", st.profileEditProcess, sizeof st.profileEditProcess);
        NoteItem("##ep");
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Process name (e.g. cs2.exe)");
        ImGui::SameLine(0, Px(8.0f));
        ImGui::SetNextItemWidth(fieldWidth);
        ImGui::InputText("##en", st.profileEditName, sizeof st.profileEditName);
        NoteItem("##en");
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Display name (e.g. Counter-Strike 2)");

        // This row follows at the item spacing (one Spacing more would overflow the card and
        // bring up its scrollbar); slider, Save and Cancel span it flush with the fields.
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - Px(8.0f) - Px(72.0f) - Px(6.0f) -
                                Px(70.0f));
        // Clamped also when typed after Ctrl+click, so that no infinity reaches the profile.
        ImGui::SliderFloat("##er", &st.profileEditMs, 0.5f, 15.625f, "%.3f ms", ImGuiSliderFlags_AlwaysClamp);
        NoteItem("##er");
        ImGui::SameLine(0, Px(8.0f));
        if (ColoredButton("Save", Px({72, 0}), ColAccent)) SaveEdit(controller, st);
        NoteItem("Save");
        ImGui::SameLine(0, Px(6.0f));
        if (ImGui::Button("Cancel", Px({70, 0}))) st.profileEditOpen = false;
        NoteItem("Cancel");
    }
    EndCard();
}

} // namespace

void DrawProfiles(Controller& controller, ProfilesState& st, bool dialogOpen) {
    // Escape cancels the editor like its Cancel button; not when it leaves the table (the
    // focus was in it last frame) nor while the feedback dialog, which takes it, is open.
    const bool cancelEdit = st.profileEditOpen && !st.tableFocused && !dialogOpen &&
                            ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    ImGui::Spacing();
    ImGui::PushFont(Font(FontSmall));
    ImGui::TextColored(ColTextDim, "Per-game profiles control which timer resolution Gaming Mode applies per title.");
    ImGui::PopFont();
    ImGui::Spacing();

    // The field and the button together span the width, flush with the table's edge.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - Px(74.0f) - Px(8.0f));
    ImGui::InputTextWithHint("##filter", "Filter by name or process...", st.filter, sizeof st.filter);
    NoteItem("##filter");
    ImGui::SameLine(0, Px(8.0f));
    if (ColoredButton("+ Add", Px({74, 0}), ColAccent)) {
        st.profileEditProcess[0] = '\0';
        st.profileEditName[0] = '\0';
        st.profileEditMs = 0.5f;
        st.profileEditIndex = -1;
        st.profileEditOpen = true;
    }
    NoteItem("+ Add");

    ImGui::Spacing();
    DrawTable(controller, st);

    ImGui::Spacing();
    if (IndexInRange(st.profileEditIndex, controller.Profiles())) {
        if (ColoredButton("Remove", Px({84, 0}), ColRed)) {
            controller.RemoveProfile(st.profileEditIndex); // no usage event for a removal
            st.profileEditIndex = -1;
            st.profileEditOpen = false;
        }
        NoteItem("Remove");
    } else if (controller.CanUndoRemove(Core::TickCountMs())) {
        // In the removed row's place for a few seconds: one misplaced click is not a loss.
        if (ColoredButton("Undo Remove", Px({120, 0}), ColAccent)) controller.UndoRemove();
        NoteItem("Undo Remove");
    }

    if (cancelEdit) st.profileEditOpen = false;
    if (st.profileEditOpen) DrawEditor(controller, st);
}

} // namespace Ui
