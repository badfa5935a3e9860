// The small pictures of the menu items Data, Save, Analysis and Chart:
// 32-bit bitmaps with alpha, drawn here pixel by pixel at any size.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace telso::win {

enum TMenuPicture { mpData, mpSave, mpAnalysis, mpChart };

// A new bitmap of size x size pixels; the caller deletes it.
HBITMAP MakeMenuPicture(TMenuPicture picture, int size);

}  // namespace telso::win
