#pragma once
// UTF-16 (Windows' wide strings) <-> UTF-8 (files, network bodies, the interface).
// Input is read up to its first NUL; an empty input gives an empty output.
// Natively wchar_t holds UTF-32, so the same functions convert code points there.
#include <string>

namespace Core {

std::string WideToUtf8(const std::wstring& wide);
std::wstring Utf8ToWide(const std::string& utf8);

} // namespace Core
