/*
 * Keeps an icon as two row-by-row arrays of equal length, colours and mask flags, and draws it by
 * nearest-pixel sampling. SetSize rebuilds both together, and the pixel methods test the
 * coordinates against the same width and height before computing y * width + x, so the index stays
 * inside the arrays. Draw reads through Masked and GetPixel and writes to the canvas only where
 * the mask is clear.
 */
#include "core/graphics/Icon.h"

#include <algorithm>

#include "core/graphics/Canvas.h"
#include "core/graphics/Exceptions.h"

namespace telso::graphics {

TIcon::TIcon(int width, int height) : TIcon() { SetSize(width, height); }

// Wipes the picture: the pixels all become opaque black even when the size is unchanged, so
// SetWidth and SetHeight lose the drawing too. Negative sizes become 0.
void TIcon::SetSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), clBlack);
  mask_.assign(pixels_.size(), false);
}

void TIcon::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  pixels_[i] = ColorToRGB(color) & 0xFFFFFF;
  // Setting a colour undoes an earlier SetMasked on the same pixel.
  mask_[i] = false;
}

void TIcon::SetMasked(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  mask_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = true;
}

TColor TIcon::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clBlack;
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

bool TIcon::Masked(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return true;
  return mask_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || GetEmpty()) return;
  for (int dy = rect.Top; dy < rect.Bottom; ++dy) {
    // Multiplies in 64 bits before dividing: an icon 2 pixels high drawn 4 high reads source rows
    // 0, 0, 1, 1.
    const int sy = static_cast<int>(static_cast<long long>(dy - rect.Top) * height_ / h);
    for (int dx = rect.Left; dx < rect.Right; ++dx) {
      const int sx = static_cast<int>(static_cast<long long>(dx - rect.Left) * width_ / w);
      if (!Masked(sx, sy)) canvas.SetPixel(dx, dy, GetPixel(sx, sy));
    }
  }
}

void TIcon::SaveToStream(TMemoryStream&) { throw EInvalidGraphicOperation("Icon saving is not supported"); }
void TIcon::LoadFromStream(TMemoryStream&) {
  throw EInvalidGraphicOperation("Icon loading is not supported");
}

}  // namespace telso::graphics
