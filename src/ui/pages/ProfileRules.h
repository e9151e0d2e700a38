#pragma once
// The Profiles page's rules that do not need a frame: which rows the filter shows, how a
// name is cut to fit an edit buffer, which colour a resolution is drawn in.
#include <imgui.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Ui {

// ASCII letters lower-cased, every other byte kept: what the C locale's tolower does to
// each byte, so UTF-8 sequences pass through unchanged.
std::string FoldAscii(std::string_view text);

// An empty filter shows every row; otherwise the case-folded filter must be a substring
// of the case-folded process name or display name (all UTF-8).
bool ProfileMatchesFilter(std::string_view filter, std::string_view process, std::string_view name);

// Copies text into dest (size bytes including the terminator), zero-terminated. When it
// does not fit, the cut falls before the UTF-8 sequence that would be split, so the
// buffer always holds whole characters.
void CopyUtf8Truncated(char* dest, std::size_t size, std::string_view text);

// Green up to 0.5 ms, accent blue up to 1.0 ms, amber above.
ImVec4 ResolutionColour(double ms);

} // namespace Ui
