#include "app/SingleInstance.h"

#include "app/AppMessages.h"

namespace SingleInstance {

namespace {

// Windows lets only the foreground process give the foreground away, and this copy (just
// started by the user) has it: pass that right to the running copy, or its
// SetForegroundWindow is refused and its window stays behind the others.
HWND RunningWindow(const Names& names) {
    HWND existing = FindWindowW(names.windowClass, nullptr);
    if (existing == nullptr) return nullptr;
    DWORD processId = 0;
    GetWindowThreadProcessId(existing, &processId);
    if (processId != 0) AllowSetForegroundWindow(processId);
    return existing;
}

// True when the running copy's window answered that it stays (and, when asked to, showed
// its window). A copy in its teardown does not pump messages until its window is gone:
// the wait then ends with the window.
bool AskToStay(const Names& names, bool show) {
    HWND existing = RunningWindow(names);
    if (existing == nullptr) return false;
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(existing, names.showMessage, show ? 0 : kAskOnly, 0, SMTO_ABORTIFHUNG, 1000,
                               &answer) != 0 &&
           static_cast<long long>(answer) == kShownAnswer;
}

void PostShow(const Names& names) {
    if (HWND existing = RunningWindow(names)) PostMessageW(existing, names.showMessage, 0, 0);
}

} // namespace

Outcome Claim(const Names& names, DWORD waitMs, bool showRunning, HANDLE& owned) {
    owned = nullptr;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, names.mutex);
    if (mutex == nullptr) { // held where this copy may not open it
        if (showRunning) PostShow(names);
        return Outcome::GaveUp;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        owned = mutex;
        return Outcome::Primary;
    }
    // An existing mutex is not owned by this open: waiting on it takes it over once the
    // other copy releases it, or abandons it by ending.
    const ULONGLONG until = GetTickCount64() + waitMs;
    for (;;) {
        if (AskToStay(names, showRunning)) {
            CloseHandle(mutex);
            return Outcome::HandedOver;
        }
        const DWORD waited = WaitForSingleObject(mutex, 100);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            owned = mutex;
            return Outcome::Primary;
        }
        if (waited == WAIT_FAILED || GetTickCount64() >= until) break;
    }
    CloseHandle(mutex);
    if (showRunning) PostShow(names);
    return Outcome::GaveUp;
}

} // namespace SingleInstance
