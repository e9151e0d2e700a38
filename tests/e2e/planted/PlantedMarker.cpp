// A stand-in for a DLL planted beside a program: when any process loads it, it leaves a
// file "<its own path>.loaded" and does nothing else. Built twice: as the DLL, named after
// each system DLL a planter would use, and (PLANTED_CONTROL) as a program that loads those
// names the unsafe way, which shows that the test's Wine prefers a DLL beside the program.
#include <windows.h>

#include <string>

#ifndef PLANTED_CONTROL

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(self, path, static_cast<DWORD>(std::size(path)));
    if (length == 0 || length >= std::size(path)) return TRUE;
    const std::wstring marker = std::wstring(path, length) + L".loaded";
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return TRUE;
}

#else

int wmain(int argc, wchar_t** argv) {
    // Each argument is a DLL name, loaded by bare name with the default search order.
    int loaded = 0;
    for (int i = 1; i < argc; ++i)
        if (LoadLibraryW(argv[i]) != nullptr) ++loaded;
    return loaded == argc - 1 ? 0 : 1;
}

#endif
