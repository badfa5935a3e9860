// Pixels per inch of a window, for systems with and without per-monitor
// awareness (the calls are looked up, so older systems run at 96).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace telso::win {

int WindowDpi(HWND window);
void AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi);

}  // namespace telso::win
