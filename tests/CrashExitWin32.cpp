// Linked into each Windows test binary: a crash on any thread ends the process at once
// with the exception's code, after one line naming it. Without this, Wine hands the
// process to its debugger, which prints a backtrace and then either hangs it until the
// test's time-out or lets it end with code 0, which would pass.
#include <windows.h>

#include <cstdio>

namespace {

LONG WINAPI ReportAndEnd(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info != nullptr ? info->ExceptionRecord : nullptr;
    const DWORD code = record != nullptr ? record->ExceptionCode : 0xE0000001;
    std::fprintf(stderr, "\nunhandled exception 0x%08lx at %p on thread %lu\n", static_cast<unsigned long>(code),
                 record != nullptr ? record->ExceptionAddress : nullptr, GetCurrentThreadId());
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

const bool installed = [] {
    SetUnhandledExceptionFilter(ReportAndEnd);
    return true;
}();

} // namespace
