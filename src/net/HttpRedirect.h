#pragma once
// Where a redirect leads. The Location header is remote input: it is resolved against the
// address that answered, and the client follows it only to the same scheme.
#include <cstdint>
#include <optional>
#include <string>

namespace Core {

// 301, 302, 303, 307 and 308: the statuses whose Location the client follows.
bool IsRedirectStatus(uint32_t statusCode);

// The Location of an answer resolved against the address it answered: an absolute
// reference ("scheme:..."), a scheme-relative one ("//host/path"), an absolute path
// ("/path"), a query ("?q") or a path relative to the base's last "/" ("next"); a
// fragment is dropped. Nothing when the base has no "scheme://authority", or the location
// is empty, holds white space or a control character, or is longer than 8192 characters.
std::optional<std::wstring> ResolveRedirect(const std::wstring& base, const std::wstring& location);

// The scheme of an absolute address in lower case; empty when it has none.
std::wstring SchemeOf(const std::wstring& address);

} // namespace Core
