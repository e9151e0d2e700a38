#pragma once
// What a command prints is read by scripts: PowerShell 5.1 decodes a program's output in
// the console's OEM code page, and `for /f` in cmd takes the bytes as they come, so any
// byte above 0x7F turns into other characters there. The printed lines are plain ASCII.
// (The window's own texts keep their typography; only the command line's output is meant.)
#include <string>
#include <string_view>

namespace Core {

// UTF-8 in, ASCII out: the interface's punctuation becomes its ASCII look-alike ("·", the
// dashes -> "-", "µ" -> "u", curly quotes -> straight ones, "…" -> "..."), any other
// character and any malformed byte "?". ASCII passes unchanged.
std::string AsciiOutput(std::string_view utf8);

} // namespace Core
