// TCanvas: the drawing surface of a TBitmap, with the few operations the GIF
// frame paths use. Coordinates are pixels, (0, 0) the top-left corner;
// drawing is clipped to the bitmap. Stretching picks the nearest source pixel.
#pragma once

#include "core/graphics/Graphic.h"

namespace telso::graphics {

class TBitmap;

class TCanvas {
 public:
  explicit TCanvas(TBitmap& target) : target_(target) {}

  TColor BrushColor() const { return brushColor_; }
  void SetBrushColor(TColor color) { brushColor_ = color; }

  // Fills rect with the brush colour.
  void FillRect(const TRect& rect);
  // Draws graphic at its own size with its top-left corner at (x, y).
  void Draw(int x, int y, TGraphic& graphic);
  // Draws graphic stretched into rect.
  void StretchDraw(const TRect& rect, TGraphic& graphic);
  // Copies source stretched into rect, leaving out the pixels of keyColor.
  void TransparentStretchDraw(const TRect& rect, const TBitmap& source, TColor keyColor);
  // The colour closest to color that this canvas's bitmap can hold.
  TColor GetNearestColor(TColor color) const;

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);
  TBitmap& Target() { return target_; }

 private:
  TBitmap& target_;
  TColor brushColor_ = clWhite;
};

}  // namespace telso::graphics
