#include "core/timer/CrashGuard.h"

#include <windows.h>

namespace Core {

namespace {

// Handler has the portable signature long(void*). Windows calls these two entry points
// with its own types (EXCEPTION_POINTERS*, DWORD); the thin trampolines call Handler
// without casting between function types, and CtrlEntry is the one address both
// registered and removed.
LONG WINAPI FilterEntry(EXCEPTION_POINTERS* info) {
    return CrashGuard::Handler(info);
}

BOOL WINAPI CtrlEntry(DWORD /*ctrlType*/) {
    return CrashGuard::Handler(nullptr) != 0 ? TRUE : FALSE;
}

} // namespace

void* CrashGuard::InstallSystemHooks() {
    LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(FilterEntry);
    SetConsoleCtrlHandler(CtrlEntry, TRUE); // fails without a console list: nothing lost
    return reinterpret_cast<void*>(previous);
}

void CrashGuard::RemoveSystemHooks(void* previous) {
    SetUnhandledExceptionFilter(reinterpret_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(previous));
    SetConsoleCtrlHandler(CtrlEntry, FALSE);
}

} // namespace Core
