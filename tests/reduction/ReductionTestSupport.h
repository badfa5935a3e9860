// Pictures for the colour-reduction tests: raw 24-bit pixel areas in storage
// order (stored row 0 is the bottom row), bitmaps, and a reader of the 8-bit
// BMP file images the reduction hands back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/gif/ReductionMethods.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/Dib.h"
#include "core/graphics/MemoryStream.h"

namespace telso::gif::test {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline Rgb RgbOf(const graphics::RgbQuad& q) { return Rgb{q.red, q.green, q.blue}; }

// Colour of pixel x in stored row y.
using ColourAt = std::function<Rgb(int x, int y)>;

// A 24-bit pixel area as the reduction receives it, large enough for the
// 8-bit rows written into it.
struct PixelArea {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  PixelArea(int w, int h, const ColourAt& colourAt) : width(w), height(h) {
    const auto stride = static_cast<std::size_t>(detail::PaddedRowBytes(w * 24));
    bytes.assign(stride * static_cast<std::size_t>(h), 0xEE);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgb c = colourAt(x, y);
        std::uint8_t* p =
            bytes.data() + stride * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x);
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
      }
    }
  }
  std::span<std::uint8_t> Pixels() { return bytes; }
  // Output index of pixel x in stored row y.
  std::uint8_t IndexAt(int x, int y) const {
    return bytes[static_cast<std::size_t>(detail::IndexRowBytes(width)) * static_cast<std::size_t>(y) +
                 static_cast<std::size_t>(x)];
  }
};

using Table = std::array<graphics::RgbQuad, 256>;

// A bitmap of a colour format (not a palette one) whose pixel (x, y) (y = 0 the TOP row) has the colour
// of pixel x in stored row height - 1 - y: so colourAt always speaks of
// storage order, as the reduction sees it.
inline std::unique_ptr<graphics::TBitmap> MakeBitmap(int w, int h, graphics::TPixelFormat format,
                                                     const ColourAt& colourAt) {
  auto bitmap = std::make_unique<graphics::TBitmap>(w, h, format);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = colourAt(x, h - 1 - y);
      bitmap->SetPixel(x, y, graphics::RGB(c.r, c.g, c.b));
    }
  }
  return bitmap;
}

// An 8-bit BMP file image as the receiver reads it.
struct IndexedImage {
  std::vector<std::uint8_t> bytes;

  explicit IndexedImage(const graphics::TMemoryStream& stream) : bytes(stream.Vector()) {}
  std::uint32_t U32(std::size_t offset) const { return graphics::ReadLE32(bytes.data() + offset); }
  std::uint16_t U16(std::size_t offset) const { return graphics::ReadLE16(bytes.data() + offset); }
  int Width() const { return static_cast<int>(U32(18)); }
  int Height() const { return static_cast<int>(U32(22)); }
  std::uint32_t ClrImportant() const { return U32(50); }
  graphics::RgbQuad Entry(int i) const {
    const std::uint8_t* q = bytes.data() + 54 + 4 * static_cast<std::size_t>(i);
    return graphics::RgbQuad{q[0], q[1], q[2], q[3]};
  }
  // Index of pixel x in stored row y.
  std::uint8_t IndexAt(int x, int y) const {
    const auto stride = static_cast<std::size_t>((Width() + 3) & ~3);
    return bytes.at(U32(10) + stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(x));
  }
  Rgb ColourAtPixel(int x, int y) const { return RgbOf(Entry(IndexAt(x, y))); }
};

}  // namespace telso::gif::test
