// The pixel storage of TBitmap as its two source files share it: the bitmap
// itself (Bitmap.cpp) and its BMP file images (BmpFile.cpp). Not for use
// outside them.
#pragma once

#include <cstdint>
#include <memory>

#include "core/graphics/Bitmap.h"

namespace telso::graphics::detail {

// pf1bit, pf4bit and pf8bit: the formats with a palette.
bool IsPaletteFormat(TPixelFormat f);

// Row y (0 the top row) of a bitmap's pixel data, wherever it is kept.
std::uint8_t* RowOf(TBitmapHandle& img, int y);
const std::uint8_t* RowOf(const TBitmapHandle& img, int y);

// New pixel data of that size and format, black (index 0), with the
// format's default palette. Throws EInvalidGraphic for a negative size or
// pfCustom.
std::shared_ptr<TBitmapHandle> MakeImage(int width, int height, TPixelFormat format);

}  // namespace telso::graphics::detail
