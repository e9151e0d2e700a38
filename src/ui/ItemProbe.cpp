/*
 * Holds one probe in a function-local static. SetItemProbe replaces it, and NoteItem passes
 * ImGui's last item rectangle to it when it is set.
 */
#include "ui/ItemProbe.h"

#include <utility>

namespace Ui {

namespace {
ItemProbe& Probe() {
    static ItemProbe probe;
    return probe;
}
} // namespace

void SetItemProbe(ItemProbe probe) { Probe() = std::move(probe); }

void NoteItem(const char* label) {
    if (const ItemProbe& probe = Probe()) probe(label, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

} // namespace Ui
