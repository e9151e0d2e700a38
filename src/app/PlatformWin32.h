#pragma once
// Helpers the host's Windows files share. Main thread only.
#include <windows.h>

// Builds the atlas with the four font roles at their sizes times scale: the Segoe UI
// files where they exist, else a TrueType font the system has (read through GDI), else
// the built-in font. Clears the fonts built before.
void LoadFonts(float scale);

// Milliseconds on the performance counter: the loop's fine clock.
inline double NowMs() {
    static const double frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}
