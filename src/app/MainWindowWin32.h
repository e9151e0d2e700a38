#pragma once
// Window and Direct3D set-up shared by the Windows start-up files.
#include <windows.h>

class App;

bool CreateMainWindow(App& app, HINSTANCE instance);
// Releases the Direct3D objects (render target, swap chain, context, device), then
// destroys the window and unregisters its class.
void DestroyMainWindow(App& app);
// Adds the four font roles to the atlas: the Segoe UI files where they exist, else a
// TrueType font the system has (read through GDI), else the built-in font.
void LoadFonts();
