#pragma once
// One copy per session. A copy started while another runs asks that one to show its window
// and leaves; a hidden start (--minimized: the Run key, a logon task, a launcher) only asks
// whether it stays, and leaves it hidden. A copy started while the other is leaving (the
// user closed it and started it again at once) waits for it to go and then runs itself,
// instead of handing over to a window about to disappear and leaving nothing on screen.
#include <windows.h>

namespace SingleInstance {

enum class Outcome {
    Primary,    // this copy holds the mutex and runs
    HandedOver, // the running copy stays (and showed its window); this one leaves
    GaveUp,     // the running copy neither answered nor left in time; asked to show by a
                // posted message, as a last resort (not for a hidden start), and this one
                // leaves
};

struct Names {
    const wchar_t* mutex;
    const wchar_t* windowClass;
    UINT showMessage; // answered with kShownAnswer when shown, 0 when the copy is leaving
};

// Claims the mutex (into `owned` when Primary; release it with ReleaseMutex and
// CloseHandle on this thread), or hands over: with showRunning false the running copy is
// only asked whether it stays (kAskOnly), never to show itself. A copy that is leaving or
// still starting is waited for up to waitMs.
Outcome Claim(const Names& names, DWORD waitMs, bool showRunning, HANDLE& owned);

} // namespace SingleInstance
