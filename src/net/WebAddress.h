#pragma once
// Which addresses the program hands to the shell to open. The update manifest names a
// download address; opening whatever it holds would let a manifest start a local program,
// a file or a network share with one click. Only absolute web addresses pass.
#include <cstddef>
#include <string_view>

namespace Core {

// True for "https://host[:port][/...]" (scheme in any case) with a host of letters,
// digits, '-' and '.' (or a bracketed IPv6 literal), no user-info part, at most
// kMaxWebAddressLength bytes, and after the host only the characters a download address
// needs: letters, digits, "-._~:/?#[]@&=+,;" and '%' followed by two hex digits. Everything
// else is false: plain http (a download that anyone on the way can swap), quotes, '|', '<',
// '>', '^', backticks, braces and white space (which a handler's command line may read),
// other schemes, file, UNC and relative paths, an empty host.
bool IsWebAddress(std::string_view address);

inline constexpr std::size_t kMaxWebAddressLength = 2048;

} // namespace Core
