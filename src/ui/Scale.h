#pragma once
// The interface's one length scale: the window's DPI over 96 (1 at 100 %, 1.5 at 150 %,
// 2 at 200 %). The process is per-monitor DPI aware, so Windows scales nothing for us:
// every fixed length the interface draws (sizes, paddings, offsets, radii, font sizes
// given to AddText) goes through Px. At 96 DPI Px returns its argument unchanged, so the
// 100 % layout is exactly the one drawn before scaling existed.
// Main thread only, like everything else of the interface.
#include <imgui.h>

namespace Ui {

float DpiScale();
// Called by the platform when the window's DPI is known or changes (with the fonts and
// the style rebuilt at the same time: the host's ApplyDpi). Values outside 0.5..8 are
// treated as 1.
void SetDpiScale(float scale);
// The scale for a DPI value as Windows reports it (96 when dpi is 0: no answer).
float ScaleForDpi(unsigned int dpi);

inline float Px(float length) { return length * DpiScale(); }
inline ImVec2 Px(ImVec2 size) { return {size.x * DpiScale(), size.y * DpiScale()}; }

} // namespace Ui
