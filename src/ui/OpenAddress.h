#pragma once
// Opens a web address in the user's browser (the shell's "open" verb on Windows). The
// callers decide what may be opened; see Core::IsWebAddress.
#include <string>

namespace Ui {

// UTF-8 address; the outcome is not reported (a failure shows as nothing opening).
void OpenAddress(const std::string& address);

} // namespace Ui
