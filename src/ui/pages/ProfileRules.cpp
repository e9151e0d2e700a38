#include "ui/pages/ProfileRules.h"

#include "ui/Theme.h"

#include <cstring>

namespace Ui {

std::string FoldAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool ProfileMatchesFilter(std::string_view filter, std::string_view process, std::string_view name) {
    if (filter.empty()) return true;
    const std::string needle = FoldAscii(filter);
    return FoldAscii(process).find(needle) != std::string::npos || FoldAscii(name).find(needle) != std::string::npos;
}

void CopyUtf8Truncated(char* dest, std::size_t size, std::string_view text) {
    if (size == 0) return;
    std::size_t n = text.size();
    if (n > size - 1) {
        n = size - 1;
        // text[n] is the first byte left out; while it continues a sequence, that
        // sequence began inside the copy and must go as a whole (at most 3 steps back).
        for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++back) --n;
    }
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

ImVec4 ResolutionColour(double ms) {
    if (ms <= 0.5) return ColGreen;
    if (ms <= 1.0) return ColAccent;
    return ColAmber;
}

} // namespace Ui
