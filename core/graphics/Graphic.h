// TGraphic: the base of pictures (bitmap, icon, GIF image). A picture has a
// size, can be empty, transparent, drawn stretched into a rectangle of a
// canvas, and saved as bytes. Changed() calls OnChange; pictures that work for
// a while report through OnProgress (a handler may cancel by throwing EAbort).
//
// Colours (TColor) are 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23.
// Values with the top byte 0x80 are system colours, resolved by ColorToRGB;
// clNone (0x1FFFFFFF) means no colour.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/graphics/Persistent.h"

namespace telso::graphics {

using TColor = std::uint32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;

// System colours to their RGB value (a fixed light scheme: window white,
// text black, button face 0xF0F0F0); other values unchanged.
TColor ColorToRGB(TColor color);
inline std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c); }
inline std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
inline std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>(c >> 16); }
inline TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

enum TProgressStage : std::uint8_t { psStarting = 0, psRunning = 1, psEnding = 2 };

class TCanvas;
class TMemoryStream;
struct TPaletteHandle;
using HPALETTE = const TPaletteHandle*;

class TGraphic : public TPersistent {
 public:
  using ChangeEvent = std::function<void(TGraphic& sender)>;
  using ProgressEvent = std::function<void(TGraphic& sender, TProgressStage stage, std::uint8_t percent,
                                           bool redrawNow, const TRect& rect, const std::string& message)>;

  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  virtual bool GetEmpty() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  virtual HPALETTE GetPalette() { return nullptr; }
  virtual bool GetTransparent() { return transparent_; }
  virtual void SetTransparent(bool value);
  virtual bool Equals(TGraphic* other);
  virtual void SaveToStream(TMemoryStream& stream) = 0;
  virtual void LoadFromStream(TMemoryStream& stream) = 0;

  // Writes SaveToStream's bytes to path atomically (see AtomicFile.h): the
  // picture is complete in memory first, a uniquely named temporary file
  // beside path is created ("Cannot create file %s" with the full path when
  // it cannot be), filled and renamed over path. On any failure path is left
  // as it was and the temporary file is removed.
  virtual void SaveToFile(const std::filesystem::path& path);

  // Marks the picture modified and calls OnChange.
  virtual void Changed();
  void Progress(TProgressStage stage, std::uint8_t percent, bool redrawNow, const TRect& rect,
                const std::string& message);

  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  ChangeEvent OnChange;
  ProgressEvent OnProgress;

 protected:
  bool transparent_ = false;

 private:
  bool modified_ = false;
};

}  // namespace telso::graphics
