#pragma once
// Opens a web address in the user's browser (the shell's "open" verb on Windows). The
// callers decide what may be opened; see Core::IsWebAddress.
// Called on the main thread; the opening itself runs on a thread of its own (below).
#include <functional>
#include <string>

namespace Ui {

// UTF-8 address; the outcome is not reported (a failure shows as nothing opening).
void OpenAddress(const std::string& address);

// The same with what opens the address given: `open` gets the UTF-16 address on a new
// thread, which has COM initialised as ShellExecute requires (apartment-threaded, no OLE 1
// DDE), so that a slow shell or browser start never holds up the interface. Returns at
// once; nothing is opened when the address is empty or no thread can be started.
void OpenAddressWith(const std::string& address, std::function<void(const std::wstring&)> open);

} // namespace Ui
