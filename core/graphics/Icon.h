// TIcon: a small picture with a transparency mask. It cannot be assigned to a
// TBitmap (the assignment error), only drawn onto a canvas, where its masked
// pixels leave the background as it is. Saving and loading are not supported
// (EInvalidGraphicOperation).
#pragma once

#include <vector>

#include "core/graphics/Graphic.h"

namespace telso::graphics {

class TIcon : public TGraphic {
 public:
  TIcon() { transparent_ = true; }
  TIcon(int width, int height);

  std::string ClassName() const override { return "TIcon"; }
  void SetSize(int width, int height);
  // An opaque pixel; colour in TColor form.
  void SetPixel(int x, int y, TColor color);
  // Leaves (x, y) out when drawn.
  void SetMasked(int x, int y);
  TColor GetPixel(int x, int y) const;
  bool Masked(int x, int y) const;

  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool GetEmpty() override { return width_ == 0 || height_ == 0; }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  void SetWidth(int width) override { SetSize(width, height_); }
  void SetHeight(int height) override { SetSize(width_, height); }
  void SaveToStream(TMemoryStream& stream) override;
  void LoadFromStream(TMemoryStream& stream) override;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor> pixels_;
  std::vector<bool> mask_;  // true: left out
};

}  // namespace telso::graphics
