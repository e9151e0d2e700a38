#pragma once
// Which addresses the program hands to the shell to open. The update manifest names a
// download address; opening whatever it holds would let a manifest start a local program,
// a file or a network share with one click. Only absolute web addresses pass.
#include <cstddef>
#include <string_view>

namespace Core {

// True for "http://host[:port][/...]" and "https://..." (scheme in any case) made of
// printable ASCII without spaces or backslashes, with a host of letters, digits, '-' and
// '.' (or a bracketed IPv6 literal), no user-info part, at most kMaxWebAddressLength
// bytes. Everything else is false: other schemes, file paths, UNC paths, relative paths,
// leading or trailing white space, an empty host.
bool IsWebAddress(std::string_view address);

inline constexpr std::size_t kMaxWebAddressLength = 2048;

} // namespace Core
