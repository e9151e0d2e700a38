#pragma once
// Window and Direct3D set-up shared by the Windows start-up files.
#include <windows.h>

class App;

bool CreateMainWindow(App& app, HINSTANCE instance);
// Gives the window its outer size for its DPI (the 96-DPI client area scaled, plus the
// frame at that DPI) and moves it into the work area of its monitor when it sticks out.
void FitWindowToDpi(App& app);
// The device, swap chain and render-target view; false when no device could be made.
bool CreateGraphics(App& app);
// Releases the Direct3D objects (render target, swap chain after leaving full screen,
// context, device), clearing each field.
void ReleaseGraphics(App& app);
// Releases the Direct3D objects, then destroys the window and unregisters its class.
void DestroyMainWindow(App& app);
// Builds the atlas with the four font roles at their sizes times scale: the Segoe UI
// files where they exist, else a TrueType font the system has (read through GDI), else
// the built-in font. Clears the fonts built before.
void LoadFonts(float scale);
// Milliseconds on the performance counter: the loop's fine clock.
double NowMs();
