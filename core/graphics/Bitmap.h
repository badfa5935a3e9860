// TBitmap: a picture of width x height pixels in one of the pixel formats
// below, with a palette for the 1-, 4- and 8-bit formats.
//
// Storage: rows are stored TOP-DOWN (ScanLine(0) is the top row), each padded
// to a multiple of 4 bytes, in the format's own layout:
//   pf1bit   palette index, 8 per byte, most significant bit first
//   pf4bit   palette index, 2 per byte, high nibble first
//   pf8bit   palette index, 1 byte
//   pf15bit  16-bit little-endian 0RRRRRGGGGGBBBBB
//   pf16bit  16-bit little-endian RRRRRGGGGGGBBBBB
//   pf24bit  blue, green, red
//   pf32bit  blue, green, red, 0
//   pfDevice blue, green, red, 0 (the screen's device format, 32-bit BGRX)
// pfCustom cannot be chosen (EInvalidGraphic "Invalid pixel format").
//
// Assign shares the pixel data; the first change to one of the
// sharers gives it its own copy (and a new handle).
//
// Handle(): an opaque identity of the current pixel data, null while the
// bitmap is empty (width or height 0). It stays valid until the bitmap is
// changed or destroyed. pfDevice bitmaps are device-dependent; every explicit
// format is a device-independent section (GetObjectInfo reports it so).
//
// BMP serialisation (SaveToStream): 14-byte file header, 40-byte info header,
// full colour table (2, 16 or 256 entries, biClrUsed 0) for 1/4/8 bits, then
// bottom-up rows. Bit counts written: pf1bit 1, pf4bit 4, pf8bit 8,
// pf15bit 16 (BI_RGB, 5-5-5), pf16bit 16 (BI_BITFIELDS, 5-6-5 masks after the
// header), pf24bit 24, pf32bit and pfDevice 32 (BI_RGB).
// LoadFromStream reads a BMP file image from the stream's position: 1, 4, 8,
// 24 or 32 bits (and 16-bit 5-5-5 / 5-6-5), uncompressed, bottom-up or
// top-down; anything short, inconsistent or unsupported is EInvalidGraphic
// "Bitmap image is not valid" and leaves the bitmap unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/graphics/Canvas.h"
#include "core/graphics/Dib.h"
#include "core/graphics/Graphic.h"

namespace telso::graphics {

class TMemoryStream;

enum TPixelFormat : std::uint8_t {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom
};

// Bits per pixel of a format's storage (pfDevice 32; pfCustom 0).
int BitsPerPixelOf(TPixelFormat format);

struct TPaletteHandle {
  std::vector<RgbQuad> entries;
};

// The shared pixel data of bitmaps; HBITMAP points at it.
struct TBitmapHandle {
  int width = 0;
  int height = 0;
  TPixelFormat format = pfDevice;
  int bitsPerPixel = 32;
  std::size_t stride = 0;
  std::vector<std::uint8_t> pixels;  // top-down rows, unless the rows are stored elsewhere
  TPaletteHandle palette;            // 2/16/256 entries for palette formats, else empty
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  // Rows that stay where a BMP file image holds them, bottom-up, in memory
  // kept alive by storedRowsOwner; empty when the rows are `pixels`.
  std::span<std::uint8_t> storedRows;
  std::shared_ptr<void> storedRowsOwner;
};

// Where the parts of a BMP file image lie, as LoadFromStream accepts it.
struct BmpLayout {
  TPixelFormat format = pf24bit;
  int width = 0;
  int height = 0;                // rows
  bool bottomUp = true;          // the first stored row is the bottom row
  std::size_t rowsAt = 0;        // bfOffBits
  std::size_t stride = 0;        // bytes of a stored row
  std::size_t end = 0;           // just past the last row
  std::vector<RgbQuad> palette;  // palette formats: the full table a bitmap gets
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
};

// Reads the headers and colour table of a BMP file image. `head` holds the
// image's first bytes, at least through its colour table; `available` is the
// length of the whole image (the file from its start), of which only the
// headers are read. Throws EInvalidGraphic "Bitmap image is not valid" for
// the images LoadFromStream refuses, also when the rows would reach past
// `available`.
BmpLayout ParseBmpLayout(std::span<const std::uint8_t> head, std::uint64_t available);
using HBITMAP = const TBitmapHandle*;

// The palettes a bitmap gets when it changes to a palette format:
// 1 bit black and white; 4 bits the 16 standard VGA colours; 8 bits the
// 16 VGA colours followed by a 6x6x6 colour cube (levels 0, 51, ..., 255)
// and 24 greys.
std::vector<RgbQuad> DefaultPalette(TPixelFormat format);

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pfDevice);
  ~TBitmap() override;

  std::string ClassName() const override { return "TBitmap"; }
  // From a TBitmap: shares its pixels and copies its transparency settings.
  // From nullptr: becomes empty. Otherwise the default (source->AssignTo).
  void Assign(TPersistent* source) override;

  int Width() const { return image_->width; }
  int Height() const { return image_->height; }
  // Keeps the pixels that still fit; new pixels are black (index 0).
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return image_->format; }
  // Converts every pixel (to a palette format: the nearest palette entry).
  void SetPixelFormat(TPixelFormat format);

  HBITMAP Handle() const;
  // The palette of the 1-, 4- and 8-bit formats; null for the others.
  HPALETTE Palette() const;
  std::span<const RgbQuad> PaletteEntries() const { return image_->palette.entries; }
  // Replaces the palette entries of a palette format (up to 2/16/256; the
  // rest become black). Pixel indices are kept. Ignored for other formats.
  void SetPaletteEntries(std::span<const RgbQuad> entries);

  // True for a 1-bit bitmap whose palette is black then white. Setting it
  // turns the bitmap into such a bitmap (pixels by luma) or back to pfDevice.
  bool Monochrome() const;
  void SetMonochrome(bool value);

  // The colour left out when the bitmap is drawn transparently: the colour
  // set, else the colour of the bottom-left pixel.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);

  bool Empty() const { return image_->width == 0 || image_->height == 0; }

  std::size_t RowBytes() const { return image_->stride; }
  std::uint8_t* ScanLine(int y);
  const std::uint8_t* ScanLine(int y) const;

  // Pixel colour (palette formats: the entry's colour).
  TColor GetPixel(int x, int y) const;
  // Palette formats: the nearest palette entry is stored.
  void SetPixel(int x, int y, TColor color);
  // Palette formats only.
  std::uint8_t GetPixelIndex(int x, int y) const;
  void SetPixelIndex(int x, int y, std::uint8_t index);

  void SetResolution(std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter);

  TCanvas& Canvas() { return canvas_; }

  // A bitmap over the rows of a BMP file image where they lie, without a
  // copy: `rows` holds layout.height rows of layout.stride bytes, bottom-up;
  // `owner` keeps that memory alive. While the bitmap alone holds its pixel
  // data it reads and writes the rows there; a sharer that changes gets its
  // own copy, as always.
  static std::unique_ptr<TBitmap> OverStoredRows(const BmpLayout& layout, std::span<std::uint8_t> rows,
                                                 std::shared_ptr<void> owner);
  // The rows in BMP file order (bottom-up, padded) where the bitmap keeps
  // them so (OverStoredRows); empty for a bitmap with its own rows.
  std::span<const std::uint8_t> StoredRows() const { return image_->storedRows; }

  void SaveToStream(TMemoryStream& stream) const;
  void SaveToStream(TMemoryStream& stream) override {
    static_cast<const TBitmap&>(*this).SaveToStream(stream);
  }
  void LoadFromStream(TMemoryStream& stream) override;

  // TGraphic
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool GetEmpty() override { return Empty(); }
  int GetWidth() override { return Width(); }
  int GetHeight() override { return Height(); }
  void SetWidth(int width) override { SetSize(width, Height()); }
  void SetHeight(int height) override { SetSize(Width(), height); }
  HPALETTE GetPalette() override { return Palette(); }

 private:
  void Unshare();

  std::shared_ptr<TBitmapHandle> image_;
  TColor transparentColor_ = clDefault;
  TCanvas canvas_;
};

// The object query (like GetObjectA asked for bufferSize bytes): buffer must
// point at a DibSectionRecord when bufferSize >= kDibSectionRecordSize, else at
// a BitmapRecord. Returns the bytes filled in the original platform's sizes:
// kDibSectionRecordSize for a section (every explicit format) asked for that
// much, kBitmapRecordSize for the plain record (device-dependent bitmaps, or a
// section asked for less), 0 for a null handle or a buffer below 24 bytes.
// Heights are reported positive.
int GetObjectInfo(HBITMAP handle, int bufferSize, void* buffer);

// The pixel read-out (like GetDIBits with DIB_RGB_COLORS): every row of the
// bitmap into bits, laid out as header describes: biWidth must equal the
// bitmap's width and |biHeight| its height (positive: bottom-up, negative:
// top-down), biBitCount 1, 4, 8, 24 or 32, rows padded to 4 bytes. For 1/4/8
// bits colourTable receives 2/16/256 RgbQuad entries. Mapping:
//   same bit count as a palette bitmap: its own indices and palette;
//   1 bit otherwise: black/white, white when (77 R + 150 G + 29 B) >> 8 >= 128;
//   4 bits otherwise: the 16 VGA colours, nearest by squared distance;
//   8 bits otherwise: DefaultPalette(pf8bit), nearest by squared distance;
//   24 bits: blue, green, red; 32 bits: blue, green, red, 0.
// The palette handle is accepted for the call's shape only: our screen is a
// true-colour surface, where selecting a palette changes no value read.
// Returns false (writing nothing) for a null handle, another layout, or when
// the test seam asked for a failure.
bool ReadDibBits(HBITMAP handle, HPALETTE palette, const BitmapInfoHeader& header, RgbQuad* colourTable,
                 void* bits);

namespace detail {
// Makes the next ReadDibBits call fail (tests of callers' error paths).
void FailNextDibReadForTesting();
}  // namespace detail

}  // namespace telso::graphics
