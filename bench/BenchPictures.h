// The pictures of the in-process encoder benchmarks, made the same on every
// run: 8-bit index rasters (a screen-like desktop, random indices, the chart
// snapshot, a flat picture) and 24-bit pixel areas (a photo-like picture and
// the 24-bit forms of the screen and the chart).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace telso::bench {

// Top row first, `width` bytes per row, no padding.
struct IndexPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t& At(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

class BenchRandom {
 public:
  explicit BenchRandom(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_;
};

inline void FillRect(IndexPicture& p, int x0, int y0, int w, int h, std::uint8_t v) {
  for (int y = y0; y < y0 + h && y < p.height; ++y)
    for (int x = x0; x < x0 + w && x < p.width; ++x) p.At(x, y) = v;
}

// Lines of glyph-like marks: strokes of one or two pixels in a few shades of
// the text colour, as anti-aliased text on a flat background.
inline void TextBlock(IndexPicture& p, BenchRandom& random, int x0, int y0, int w, int h, std::uint8_t ink) {
  for (int line = y0; line + 12 < y0 + h; line += 16) {
    int x = x0;
    while (x < x0 + w - 8) {
      const int word = 3 + random.Below(8);
      for (int c = 0; c < word && x < x0 + w - 8; ++c, x += 7) {
        const std::uint32_t glyph = random.Next();
        for (int gy = 0; gy < 10; ++gy)
          for (int gx = 0; gx < 6; ++gx)
            if ((glyph >> ((gy * 3 + gx) % 24)) & 1 && ((gx + gy + static_cast<int>(glyph)) % 3 != 0))
              p.At(x + gx, line + gy) = static_cast<std::uint8_t>(ink + ((gx * gy) & 3));
      }
      x += 7;
    }
  }
}

// A desktop: a flat background, a task bar, windows with title bars, panels,
// text and a few icons.
inline IndexPicture ScreenLike(int width = 3840, int height = 2160) {
  IndexPicture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 10)};
  BenchRandom random(7);
  FillRect(p, 0, height - 48, width, 48, 20);
  for (int i = 0; i < 12; ++i)
    FillRect(p, 8 + 60 * i, height - 40, 44, 32, static_cast<std::uint8_t>(40 + i));
  for (int win = 0; win < 7; ++win) {
    const int w = 600 + random.Below(1400), h = 400 + random.Below(1000);
    const int x0 = random.Below(width - w), y0 = random.Below(height - 48 - h);
    FillRect(p, x0, y0, w, h, 30);               // frame
    FillRect(p, x0 + 2, y0 + 2, w - 4, 28, 31);  // title bar
    TextBlock(p, random, x0 + 10, y0 + 8, 300, 20, 200);
    FillRect(p, x0 + 2, y0 + 30, w - 4, h - 32, 255);  // client area
    FillRect(p, x0 + 2, y0 + 30, 220, h - 32, 33);     // side panel
    TextBlock(p, random, x0 + 10, y0 + 40, 200, h - 60, 200);
    TextBlock(p, random, x0 + 240, y0 + 40, w - 260, h - 60, 204);
  }
  for (int i = 0; i < 30; ++i) {
    const int x0 = 20 + 80 * (i % 3), y0 = 20 + 90 * (i / 3);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x)
        p.At(x0 + x, y0 + y) = static_cast<std::uint8_t>(60 + ((x / 6 + y / 6 + i) % 40));
  }
  return p;
}

// A crowded desktop: 400 panels in 16 colours and 30000 short words, each
// in a colour of its own, scattered over them.
inline IndexPicture BusyScreen(int width = 3840, int height = 2160) {
  IndexPicture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 7)};
  BenchRandom random(13);
  for (int i = 0; i < 400; ++i) {
    const int x0 = random.Below(width - 240), y0 = random.Below(height - 120);
    FillRect(p, x0, y0, 40 + random.Below(560), 20 + random.Below(280),
             static_cast<std::uint8_t>(random.Below(16)));
  }
  for (int i = 0; i < 30000; ++i) {
    const int x0 = random.Below(width - 40), y0 = random.Below(height - 12);
    const auto ink = static_cast<std::uint8_t>(random.Below(256));
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t glyph = random.Next();
      for (int gy = 0; gy < 10; ++gy)
        for (int gx = 0; gx < 6; ++gx)
          if ((glyph >> ((gy * 3 + gx) % 24)) & 1) p.At(x0 + 7 * c + gx, y0 + gy) = ink;
    }
  }
  return p;
}

inline IndexPicture RandomIndices(int width = 2048, int height = 2048) {
  IndexPicture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  BenchRandom random(11);
  for (auto& b : p.pixels) b = static_cast<std::uint8_t>(random.Next());
  return p;
}

// The chart snapshot: grey frame, white plot, grid, a dashed mean line, two
// polylines with markers and some axis text.
inline IndexPicture Chart(int width = 1023, int height = 369) {
  IndexPicture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 1)};
  BenchRandom random(3);
  FillRect(p, 60, 30, width - 90, height - 80, 2);
  for (int x = 60; x < width - 30; x += 186) FillRect(p, x, 30, 1, height - 80, 3);
  for (int y = 30; y < height - 50; y += 50) FillRect(p, 60, y, width - 90, 1, 3);
  for (int x = 60; x < width - 30; ++x)
    if (x % 12 < 8) p.At(x, 180) = 6;
  for (int x = 60; x < width - 30; ++x) {
    const int g = 100 + (x * 7) % 120, r = 250 - (x * 5) % 150;
    FillRect(p, x, g, 1, 2, 4);
    FillRect(p, x, r, 1, 2, 5);
    if (x % 186 == 60) {
      FillRect(p, x - 4, g - 4, 9, 9, 4);
      FillRect(p, x - 4, r - 4, 9, 9, 5);
    }
  }
  TextBlock(p, random, 60, height - 45, width - 90, 30, 7);
  TextBlock(p, random, 200, 4, 600, 20, 7);
  return p;
}

inline IndexPicture Flat(int width = 4096, int height = 4096) {
  return IndexPicture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 42)};
}

// Stored rows as the encoder reads them from a BMP: bottom-up, padded to 4 bytes.
inline std::vector<std::uint8_t> StoredRows(const IndexPicture& p) {
  const std::size_t stride = (static_cast<std::size_t>(p.width) + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(p.height), 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      rows[stride * static_cast<std::size_t>(p.height - 1 - y) + static_cast<std::size_t>(x)] =
          p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                   static_cast<std::size_t>(x)];
  return rows;
}

// A palette of distinct colours for the index pictures.
inline std::uint32_t PaletteColour(int i) {
  const auto v = static_cast<std::uint32_t>(i);
  return ((v * 97u) & 0xFF) | (((v * 53u + 40u) & 0xFF) << 8) | (((255u - v) & 0xFF) << 16);
}

// A 24-bit pixel area (rows in storage order, blue, green, red, padded to 4 bytes).
struct ColourPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
};

inline std::size_t ColourStride(int width) { return ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4; }

inline ColourPicture ColourOf(const IndexPicture& p) {
  ColourPicture c{p.width, p.height,
                  std::vector<std::uint8_t>(ColourStride(p.width) * static_cast<std::size_t>(p.height))};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t colour =
          PaletteColour(p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                                 static_cast<std::size_t>(x)]);
      std::uint8_t* q = c.bytes.data() + ColourStride(p.width) * static_cast<std::size_t>(p.height - 1 - y) +
                        3 * static_cast<std::size_t>(x);
      q[0] = static_cast<std::uint8_t>(colour >> 16);
      q[1] = static_cast<std::uint8_t>(colour >> 8);
      q[2] = static_cast<std::uint8_t>(colour);
    }
  return c;
}

// Smooth gradients with a little noise: tens of thousands of colours.
inline ColourPicture PhotoLike(int width = 1920, int height = 1080) {
  ColourPicture c{width, height,
                  std::vector<std::uint8_t>(ColourStride(width) * static_cast<std::size_t>(height))};
  BenchRandom random(5);
  auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int n = random.Below(9) - 4;
      std::uint8_t* q = c.bytes.data() + ColourStride(width) * static_cast<std::size_t>(y) +
                        3 * static_cast<std::size_t>(x);
      q[2] = clamp(x * 255 / width + n);
      q[1] = clamp(y * 255 / height - n);
      q[0] = clamp(((x + y) * 3) % 256 + n);
    }
  return c;
}

}  // namespace telso::bench
