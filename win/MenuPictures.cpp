/*
 * Draws the menu pictures pixel by pixel and returns each as a new 32-bit bitmap. Draw composes a
 * picture from boxes and lines on a 16 by 16 grid, later shapes covering earlier ones, and
 * Canvas16 scales them to the wanted size. Pixels are either opaque or left at zero, fully
 * transparent, so there are no half-tones to premultiply.
 */
#include "win/MenuPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace telso::win {
namespace {

// Pixels as premultiplied BGRA, drawn on a 16-unit grid scaled to the size.
class Canvas16 {
 public:
  explicit Canvas16(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size, 0) {}

  // A filled box from (x0, y0) to (x1, y1) in grid units, ends included.
  void Box(double x0, double y0, double x1, double y1, std::uint32_t rgb) {
    const double s = size_ / 16.0;
    // The end is the start of the next grid unit, so neighbouring boxes meet without a gap at any
    // scale. At size 24, units 1 to 6 become pixels 1 to 9.
    for (int y = static_cast<int>(y0 * s); y < static_cast<int>((y1 + 1) * s); ++y) {
      for (int x = static_cast<int>(x0 * s); x < static_cast<int>((x1 + 1) * s); ++x) Put(x, y, rgb);
    }
  }
  // A line one grid unit wide.
  void Line(double x0, double y0, double x1, double y1, std::uint32_t rgb) {
    // A line across the full grid spans size_ pixels, so the steps are at most a quarter of a
    // pixel apart and leave no holes.
    const int steps = 4 * size_;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
      Box(x, y, x, y, rgb);
    }
  }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

 private:
  void Put(int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
    // rgb is 0xRRGGBB; stored as opaque BGRA.
    pixels_[static_cast<std::size_t>(y) * size_ + x] = 0xFF000000u | rgb;
  }
  int size_;
  std::vector<std::uint32_t> pixels_;
};

constexpr std::uint32_t kOutline = 0x404040;
constexpr std::uint32_t kPaper = 0xFFFFFF;
constexpr std::uint32_t kFolder = 0xE8C050;
constexpr std::uint32_t kDisk = 0x3050A0;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

void Draw(Canvas16& c, TMenuPicture picture) {
  switch (picture) {
    case mpData:  // a folder
      c.Box(1, 3, 6, 5, kOutline);
      c.Box(1, 5, 14, 13, kOutline);
      c.Box(2, 6, 13, 12, kFolder);
      c.Box(2, 4, 5, 5, kFolder);
      break;
    case mpSave:  // a diskette
      c.Box(1, 1, 14, 14, kOutline);
      c.Box(2, 2, 13, 13, kDisk);
      c.Box(4, 2, 11, 6, kPaper);
      c.Box(5, 9, 10, 13, 0xC0C0C0);
      break;
    case mpAnalysis:  // a page of text
      c.Box(3, 1, 12, 14, kOutline);
      c.Box(4, 2, 11, 13, kPaper);
      for (int y = 4; y <= 11; y += 2) c.Line(5, y, y == 11 ? 8 : 10, y, kOutline);
      break;
    case mpChart:  // a line with a wrong and right answers
      c.Box(1, 1, 14, 14, kOutline);
      c.Box(2, 2, 13, 13, kPaper);
      c.Line(3, 8, 13, 8, kBlue);
      c.Line(3, 11, 7, 5, kGreen);
      c.Line(7, 5, 11, 9, kRed);
      c.Box(2, 10, 4, 12, kGreen);
      c.Box(10, 8, 12, 10, kRed);
      break;
  }
}

}  // namespace

HBITMAP MakeMenuPicture(TMenuPicture picture, int size) {
  // The minimum also keeps zero and negative sizes from reaching the pixel buffer.
  size = std::max(size, 8);
  Canvas16 canvas(size);
  Draw(canvas, picture);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  // A negative height stores the top row first, as the canvas does; a positive one would turn the
  // picture upside down.
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  // Rows of 32-bit pixels have no padding, so one copy moves the whole picture. The memory at bits
  // belongs to the bitmap and goes with it.
  std::copy(canvas.Pixels().begin(), canvas.Pixels().end(), static_cast<std::uint32_t*>(bits));
  return bitmap;
}

}  // namespace telso::win
