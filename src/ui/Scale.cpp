/*
 * Keeps the scale in one file-scope float, which stays 1 until SetDpiScale stores a value in
 * range.
 */
#include "ui/Scale.h"

namespace Ui {

namespace {
float scale = 1.0f;
} // namespace

float DpiScale() { return scale; }

void SetDpiScale(float s) { scale = (s >= 0.5f && s <= 8.0f) ? s : 1.0f; }

// Example: 144 DPI gives 1.5.
float ScaleForDpi(unsigned int dpi) { return dpi == 0 ? 1.0f : static_cast<float>(dpi) / 96.0f; }

} // namespace Ui
