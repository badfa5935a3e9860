/*
 * Draws on the target bitmap one pixel at a time through its SetPixel, so a palette format stores
 * the nearest entry for each colour. Draw and StretchDraw pass this canvas and a rectangle to the
 * graphic, which does the drawing; fills and transparent stretches clip their loops to the bitmap
 * first.
 */
#include "core/graphics/Canvas.h"

#include <algorithm>

#include "core/graphics/Bitmap.h"

namespace telso::graphics {

void TCanvas::FillRect(const TRect& rect) {
  const int left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
  const int right = std::min(rect.Right, target_.Width()), bottom = std::min(rect.Bottom, target_.Height());
  const TColor colour = ColorToRGB(brushColor_);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) target_.SetPixel(x, y, colour);
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  graphic.Draw(*this, TRect{x, y, x + graphic.GetWidth(), y + graphic.GetHeight()});
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) { graphic.Draw(*this, rect); }

void TCanvas::TransparentStretchDraw(const TRect& rect, const TBitmap& source, TColor keyColor) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || source.Empty()) return;
  // clNone stays unmasked, so it does not turn into an ordinary 24-bit colour key.
  const TColor key = keyColor == clNone ? clNone : (ColorToRGB(keyColor) & 0xFFFFFF);
  for (int dy = std::max(rect.Top, 0); dy < std::min(rect.Bottom, target_.Height()); ++dy) {
    // Measured from the unclipped top, so clipping does not shift the picture. A source of 2 rows
    // stretched to 4 is read as rows 0, 0, 1, 1.
    const int sy = static_cast<int>(static_cast<long long>(dy - rect.Top) * source.Height() / h);
    for (int dx = std::max(rect.Left, 0); dx < std::min(rect.Right, target_.Width()); ++dx) {
      const int sx = static_cast<int>(static_cast<long long>(dx - rect.Left) * source.Width() / w);
      const TColor c = source.GetPixel(sx, sy);
      if (c != key) target_.SetPixel(dx, dy, c);
    }
  }
}

TColor TCanvas::GetNearestColor(TColor color) const {
  TBitmap probe(1, 1, target_.PixelFormat() == pfCustom ? pfDevice : target_.PixelFormat());
  // With the target's format and palette, storing a colour in the probe and reading it back yields
  // what the target would hold.
  probe.SetPaletteEntries(target_.PaletteEntries());
  probe.SetPixel(0, 0, ColorToRGB(color) & 0xFFFFFF);
  return probe.GetPixel(0, 0);
}

TColor TCanvas::Pixel(int x, int y) const {
  if (y < 0 || y >= target_.Height()) return clBlack;
  return target_.GetPixel(x, y);
}

void TCanvas::SetPixel(int x, int y, TColor color) { target_.SetPixel(x, y, color); }

}  // namespace telso::graphics
