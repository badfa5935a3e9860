// Small asymmetric pictures for the GIF tests.
#pragma once

#include <memory>
#include <vector>

#include "core/graphics/Bitmap.h"

namespace telso::gif::testing {

// A palette bitmap whose pixel (x, y) has index (x + 2 y) mod colours, with a
// palette of distinct colours.
inline std::unique_ptr<graphics::TBitmap> PaletteBitmap(int width, int height,
                                                        graphics::TPixelFormat format) {
  auto bitmap = std::make_unique<graphics::TBitmap>(width, height, format);
  const int colours = format == graphics::pf1bit ? 2 : format == graphics::pf4bit ? 16 : 256;
  std::vector<graphics::RgbQuad> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back(graphics::RgbQuad{static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7),
                                        static_cast<std::uint8_t>(i), 0});
  bitmap->SetPaletteEntries(palette);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap->SetPixelIndex(x, y, static_cast<std::uint8_t>((x + 2 * y) % colours));
  return bitmap;
}

// A true-colour bitmap with `distinct` (at most 256) colours in an asymmetric pattern.
inline std::unique_ptr<graphics::TBitmap> ColourBitmap(int width, int height, graphics::TPixelFormat format,
                                                       int distinct) {
  auto bitmap = std::make_unique<graphics::TBitmap>(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int k = (x * 3 + y * 5) % distinct;
      bitmap->SetPixel(x, y,
                       graphics::RGB(static_cast<std::uint8_t>(k * 37), static_cast<std::uint8_t>(255 - k),
                                     static_cast<std::uint8_t>(k * 11)));
    }
  return bitmap;
}

}  // namespace telso::gif::testing
