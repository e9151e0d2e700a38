#pragma once
// Helpers the host's Windows files share. Main thread only.

// Builds the atlas with the four font roles at their sizes times scale: the Segoe UI
// files where they exist, else a TrueType font the system has (read through GDI), else
// the built-in font. Clears the fonts built before.
void LoadFonts(float scale);
// Milliseconds on the performance counter: the loop's fine clock.
double NowMs();
