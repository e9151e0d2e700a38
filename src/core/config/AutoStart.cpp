/*
 * Builds the Run value's command line and checks, without regard to case, whether a stored command
 * line starts a given executable.
 */
#include "core/config/AutoStart.h"

#include <cwctype>

namespace Core {

std::wstring RunValueFor(const std::wstring& exePath) { return L"\"" + exePath + L"\" --minimized"; }

bool RunValueNames(std::wstring_view data, std::wstring_view exePath) {
    while (!data.empty() && (data.front() == L' ' || data.front() == L'\t')) data.remove_prefix(1);
    std::wstring_view program;
    // A quoted program runs to the next quote, spaces included, and an unclosed quote gives false;
    // an unquoted one ends at the first space or tab.
    if (!data.empty() && data.front() == L'"') {
        const std::size_t close = data.find(L'"', 1);
        if (close == std::wstring_view::npos) return false;
        program = data.substr(1, close - 1);
    } else {
        program = data.substr(0, data.find_first_of(L" \t"));
    }
    if (program.empty() || program.size() != exePath.size()) return false;
    for (std::size_t i = 0; i < program.size(); ++i) {
        const auto a = static_cast<wint_t>(program[i]);
        const auto b = static_cast<wint_t>(exePath[i]);
        if (std::towupper(a) != std::towupper(b)) return false;
    }
    return true;
}

} // namespace Core
