// A process that only exists: tests start it under another file name and look for it in
// the process list. It ends by itself after a minute in case a test forgets it.
#include <windows.h>

int main() {
    Sleep(60000);
    return 0;
}
