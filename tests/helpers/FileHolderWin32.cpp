// Holds a file open with share mode 0, as a backup tool or virus scanner does, so that
// every other open fails with a sharing violation. Writes the marker file once it holds
// the file, then waits to be killed (it ends by itself after two minutes in case a test
// forgets it).
//   FileHolderWin32.exe <file> <marker>
#include <windows.h>

#include <shellapi.h>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 3)
        return 2;
    const HANDLE held =
        CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    const HANDLE marker =
        CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE)
        return 3;
    CloseHandle(marker);
    Sleep(120000);
    CloseHandle(held);
    return 0;
}
