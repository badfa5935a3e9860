/*
 * Implements a bitmap whose size, format, palette and pixels live in a reference-counted
 * TBitmapHandle, so that Assign copies just a pointer. Code that writes in place calls Unshare
 * first, which makes a private copy while others hold the image; a change of size or format builds
 * a new image and swaps it in. Pixel access finds a row with RowOf and converts between stored
 * bits and colours with ReadColor and WriteColor, or moves bare palette indices. GetObjectInfo and
 * ReadDibBits work from the image pointer alone and use the same helpers for rows and colours.
 */
#include "core/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/graphics/BitmapStorage.h"
#include "core/graphics/Exceptions.h"

namespace telso::graphics {

using detail::IsPaletteFormat;
using detail::MakeImage;
using detail::RowOf;

namespace {

constexpr std::uint8_t kVga[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};  // red, green, blue

// One-shot switch: FailNextDibReadForTesting sets it and the next ReadDibBits clears it again.
bool failNextRead = false;

// The weights add up to 256, so the shift by 8 keeps the result in 0 to 255: white gives 255, pure
// green 149, pure red 76.
int Luma(TColor c) { return (77 * RedOf(c) + 150 * GreenOf(c) + 29 * BlueOf(c)) >> 8; }

// Smallest squared distance in red, green and blue. On a tie the lower index wins because the
// comparison is strict, and an empty palette gives 0.
int NearestEntry(std::span<const RgbQuad> entries, TColor c) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int dr = entries[i].red - RedOf(c);
    const int dg = entries[i].green - GreenOf(c);
    const int db = entries[i].blue - BlueOf(c);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

TColor QuadColor(const RgbQuad& q) { return RGB(q.red, q.green, q.blue); }

// A copy of pixel data with rows of its own (top-down).
std::shared_ptr<TBitmapHandle> OwnCopy(const TBitmapHandle& img) {
  auto copy = std::make_shared<TBitmapHandle>(img);
  if (!img.storedRows.empty()) {
    // The stored rows must be let go before the loop below: RowOf goes by storedRows, and would
    // otherwise return the old memory for the copy too.
    copy->storedRows = {};
    copy->storedRowsOwner.reset();
    copy->pixels.resize(img.stride * static_cast<std::size_t>(img.height));
    for (int y = 0; y < img.height; ++y) std::memcpy(RowOf(*copy, y), RowOf(img, y), img.stride);
  }
  return copy;
}

// Pixels are packed from the high bits down. At 1 bit, x = 10 is bit 5 of byte 1; at 4 bits, x = 3
// is the low half of byte 1 and x = 2 its high half.
std::uint8_t ReadIndex(const std::uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return static_cast<std::uint8_t>((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
    default: return row[x];
  }
}

// Counterpart of ReadIndex. Below 8 bits it changes only the pixel's own bits and keeps its
// neighbours in the byte; bits of the index that do not fit are dropped, so 17 is stored as 1 at 4
// bits.
void WriteIndex(std::uint8_t* row, int x, int bits, std::uint8_t index) {
  switch (bits) {
    case 1: {
      const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<std::uint8_t>((index & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
      break;
    }
    case 4:
      if (x & 1) {
        row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
      } else {
        row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0F) | (index << 4));
      }
      break;
    default: row[x] = index;
  }
}

// Reads one pixel of a stored row of the given format as a colour.
TColor ReadColor(const TBitmapHandle& img, const std::uint8_t* row, int x) {
  switch (img.format) {
    case pf1bit:
    case pf4bit:
    case pf8bit: {
      const std::uint8_t i = ReadIndex(row, x, img.bitsPerPixel);
      // An index beyond the end of the palette reads as black instead of running past the entries.
      return i < img.palette.entries.size() ? QuadColor(img.palette.entries[i]) : clBlack;
    }
    case pf15bit: {
      const unsigned v = ReadLE16(row + 2 * x);
      const auto r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
      // The top bits are repeated in the low ones so that the full range is reached: 31 becomes
      // 248 + 7 = 255, and 16 becomes 128 + 4 = 132.
      return RGB(static_cast<std::uint8_t>(r5 << 3 | r5 >> 2), static_cast<std::uint8_t>(g5 << 3 | g5 >> 2),
                 static_cast<std::uint8_t>(b5 << 3 | b5 >> 2));
    }
    case pf16bit: {
      const unsigned v = ReadLE16(row + 2 * x);
      // Green has six bits here, so it is widened by 2 and 4: 63 becomes 252 + 3 = 255.
      const auto r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
      return RGB(static_cast<std::uint8_t>(r5 << 3 | r5 >> 2), static_cast<std::uint8_t>(g6 << 2 | g6 >> 4),
                 static_cast<std::uint8_t>(b5 << 3 | b5 >> 2));
    }
    case pf24bit: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
}

void WriteColor(TBitmapHandle& img, std::uint8_t* row, int x, TColor c) {
  switch (img.format) {
    case pf1bit:
    case pf4bit:
    case pf8bit:
      // This searches the whole palette for each pixel written, up to 256 entries with the default
      // 8-bit one.
      WriteIndex(row, x, img.bitsPerPixel, static_cast<std::uint8_t>(NearestEntry(img.palette.entries, c)));
      break;
    case pf15bit:
      // The low bits are cut off, not rounded: 135 is stored as 16 and reads back as 132. A value
      // that came from ReadColor survives the trip unchanged.
      WriteLE16(row + 2 * x, static_cast<std::uint16_t>(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) |
                                                        (BlueOf(c) >> 3)));
      break;
    case pf16bit:
      WriteLE16(row + 2 * x, static_cast<std::uint16_t>(((RedOf(c) >> 3) << 11) | ((GreenOf(c) >> 2) << 5) |
                                                        (BlueOf(c) >> 3)));
      break;
    case pf24bit:
      row[3 * x] = BlueOf(c);
      row[3 * x + 1] = GreenOf(c);
      row[3 * x + 2] = RedOf(c);
      break;
    default:
      row[4 * x] = BlueOf(c);
      row[4 * x + 1] = GreenOf(c);
      row[4 * x + 2] = RedOf(c);
      row[4 * x + 3] = 0;
  }
}

}  // namespace

namespace detail {

bool IsPaletteFormat(TPixelFormat f) { return f == pf1bit || f == pf4bit || f == pf8bit; }

// Row y (0 the top row) of a bitmap's pixel data, wherever it is kept.
std::uint8_t* RowOf(TBitmapHandle& img, int y) {
  // Stored rows lie bottom row first, own pixels top row first. With three stored rows, y = 0 is
  // found two strides into the data.
  if (!img.storedRows.empty())
    return img.storedRows.data() + img.stride * static_cast<std::size_t>(img.height - 1 - y);
  return img.pixels.data() + img.stride * static_cast<std::size_t>(y);
}
const std::uint8_t* RowOf(const TBitmapHandle& img, int y) {
  // Must choose and count rows exactly as the overload above, since copies read through this one
  // and write through the other.
  if (!img.storedRows.empty())
    return img.storedRows.data() + img.stride * static_cast<std::size_t>(img.height - 1 - y);
  return img.pixels.data() + img.stride * static_cast<std::size_t>(y);
}

// Zero sizes are allowed, negative ones and pfCustom throw before anything is allocated. The
// pixels start as zero, which is black in every format accepted: index 0 of the default palettes
// is black as well.
std::shared_ptr<TBitmapHandle> MakeImage(int width, int height, TPixelFormat format) {
  if (width < 0 || height < 0) throw EInvalidGraphic(kInvalidBitmapMessage);
  if (format == pfCustom) throw EInvalidGraphic(kInvalidPixelFormatMessage);
  auto img = std::make_shared<TBitmapHandle>();
  img->width = width;
  img->height = height;
  img->format = format;
  img->bitsPerPixel = BitsPerPixelOf(format);
  img->stride = DibStride(width, img->bitsPerPixel);
  img->pixels.assign(img->stride * static_cast<std::size_t>(height), 0);
  img->palette.entries = DefaultPalette(format);
  return img;
}

}  // namespace detail

int BitsPerPixelOf(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    // 15-bit pixels also take up two bytes, with the top bit unused.
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit:
    case pfDevice: return 32;
    default: return 0;
  }
}

std::vector<RgbQuad> DefaultPalette(TPixelFormat format) {
  std::vector<RgbQuad> p;
  if (format == pf1bit) {
    p = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
  } else if (format == pf4bit || format == pf8bit) {
    // The table has red first while RgbQuad is filled blue first, hence the reversed order.
    for (const auto& e : kVga) p.push_back(RgbQuad{e[2], e[1], e[0], 0});
    if (format == pf8bit) {
      // A 6 x 6 x 6 colour cube in steps of 51 follows the 16 fixed colours, at index 16 + 36r +
      // 6g + b; pure red is 16 + 180 = 196.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            p.push_back(RgbQuad{static_cast<std::uint8_t>(51 * b), static_cast<std::uint8_t>(51 * g),
                                static_cast<std::uint8_t>(51 * r), 0});
      // 24 greys from 8 to 238 fill the rest: 16 + 216 + 24 = 256 entries.
      for (int i = 0; i < 24; ++i) {
        const auto v = static_cast<std::uint8_t>(8 + 10 * i);
        p.push_back(RgbQuad{v, v, v, 0});
      }
    }
  }
  return p;
}

TBitmap::TBitmap() : image_(MakeImage(0, 0, pfDevice)), canvas_(*this) {}

TBitmap::TBitmap(int width, int height, TPixelFormat format)
    : image_(MakeImage(width, height, format)), canvas_(*this) {}

TBitmap::~TBitmap() = default;

// A null source empties the bitmap but leaves its transparency settings alone. Assigning a bitmap
// to itself does nothing and does not call Changed.
void TBitmap::Assign(TPersistent* source) {
  if (source == nullptr) {
    image_ = MakeImage(0, 0, pfDevice);
    Changed();
    return;
  }
  if (auto* other = dynamic_cast<TBitmap*>(source)) {
    if (other != this) {
      // Both bitmaps now hold the same image; the first in-place write to either one separates
      // them through Unshare.
      image_ = other->image_;
      transparentColor_ = other->transparentColor_;
      transparent_ = other->transparent_;
      Changed();
    }
    return;
  }
  TGraphic::Assign(source);
}

// May replace image_, so row pointers and palette references have to be taken after this call, not
// before.
void TBitmap::Unshare() {
  if (image_.use_count() > 1) image_ = OwnCopy(*image_);
}

void TBitmap::SetSize(int width, int height) {
  if (width == Width() && height == Height()) return;
  // A fresh image leaves other holders of the old one untouched. It comes with the default
  // palette, so the current one is put back, or the copied indices would show other colours.
  auto img = MakeImage(width, height, PixelFormat());
  img->palette = image_->palette;
  img->xPelsPerMeter = image_->xPelsPerMeter;
  img->yPelsPerMeter = image_->yPelsPerMeter;
  // The format stays the same, so rows can be copied as bytes, up to the shorter of the two row
  // lengths. Rows added at the bottom stay zero.
  const std::size_t copyBytes = std::min(img->stride, image_->stride);
  for (int y = 0; y < std::min(height, Height()); ++y) {
    std::memcpy(RowOf(*img, y), RowOf(std::as_const(*image_), y), copyBytes);
  }
  image_ = std::move(img);
  Changed();
}

// Converts pixel by pixel through TColor. The new image has the default palette of its format, so
// custom palette colours are matched to the nearest default entry. If MakeImage throws, the bitmap
// is unchanged.
void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == PixelFormat()) return;
  auto img = MakeImage(Width(), Height(), format);
  img->xPelsPerMeter = image_->xPelsPerMeter;
  img->yPelsPerMeter = image_->yPelsPerMeter;
  for (int y = 0; y < Height(); ++y) {
    const std::uint8_t* from = RowOf(std::as_const(*image_), y);
    std::uint8_t* to = RowOf(*img, y);
    for (int x = 0; x < Width(); ++x) WriteColor(*img, to, x, ReadColor(*image_, from, x));
  }
  image_ = std::move(img);
  Changed();
}

// The pointer is borrowed: image_ keeps the ownership, and a later change of size or format puts
// another image in its place.
HBITMAP TBitmap::Handle() const { return Empty() ? nullptr : image_.get(); }

HPALETTE TBitmap::Palette() const { return IsPaletteFormat(PixelFormat()) ? &image_->palette : nullptr; }

// The palette keeps its length: surplus entries are ignored, missing ones are reset. Pixel indices
// stay as they are, so the picture changes colour.
void TBitmap::SetPaletteEntries(std::span<const RgbQuad> entries) {
  if (!IsPaletteFormat(PixelFormat())) return;
  Unshare();
  auto& own = image_->palette.entries;
  std::fill(own.begin(), own.end(), RgbQuad{});
  std::copy_n(entries.begin(), std::min(entries.size(), own.size()), own.begin());
  Changed();
}

// Black must be entry 0 and white entry 1; a 1-bit image with the two swapped does not count.
bool TBitmap::Monochrome() const {
  const auto& p = image_->palette.entries;
  return PixelFormat() == pf1bit && p.size() == 2 && p[0] == RgbQuad{0, 0, 0, 0} &&
         p[1] == RgbQuad{255, 255, 255, 0};
}

void TBitmap::SetMonochrome(bool value) {
  if (value == Monochrome()) return;
  if (!value) {
    SetPixelFormat(pfDevice);
    return;
  }
  auto img = MakeImage(Width(), Height(), pf1bit);
  for (int y = 0; y < Height(); ++y) {
    const std::uint8_t* from = RowOf(std::as_const(*image_), y);
    std::uint8_t* to = RowOf(*img, y);
    // Split by brightness, not by nearest colour. Pure green has brightness 149 and turns white,
    // while SetPixelFormat(pf1bit) would make it black, at squared distance 65025 from black and
    // 130050 from white.
    for (int x = 0; x < Width(); ++x) WriteIndex(to, x, 1, Luma(ReadColor(*image_, from, x)) >= 128 ? 1 : 0);
  }
  image_ = std::move(img);
  Changed();
}

// clDefault stands for the colour of the bottom left pixel, looked up anew on each call; an empty
// bitmap answers white instead.
TColor TBitmap::TransparentColor() const {
  if (transparentColor_ != clDefault || Empty())
    return transparentColor_ == clDefault ? clWhite : transparentColor_;
  return GetPixel(0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  Changed();
}

std::uint8_t* TBitmap::ScanLine(int y) {
  // Checked before Unshare, so that a bad index does not cost a copy.
  if (y < 0 || y >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
  Unshare();
  return RowOf(*image_, y);
}

const std::uint8_t* TBitmap::ScanLine(int y) const {
  if (y < 0 || y >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
  return RowOf(std::as_const(*image_), y);
}

// A column outside the bitmap reads as black, but a bad row with a valid column throws from
// ScanLine. SetPixel ignores both.
TColor TBitmap::GetPixel(int x, int y) const {
  if (x < 0 || x >= Width()) return clBlack;
  return ReadColor(*image_, ScanLine(y), x);
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || x >= Width() || y < 0 || y >= Height()) return;
  // ScanLine has to come first: it may swap in a private copy, and WriteColor must get the image
  // that the row belongs to.
  std::uint8_t* row = ScanLine(y);
  WriteColor(*image_, row, x, ColorToRGB(color) & 0xFFFFFF);
}

std::uint8_t TBitmap::GetPixelIndex(int x, int y) const {
  if (!IsPaletteFormat(PixelFormat()) || x < 0 || x >= Width()) return 0;
  return ReadIndex(ScanLine(y), x, image_->bitsPerPixel);
}

void TBitmap::SetPixelIndex(int x, int y, std::uint8_t index) {
  if (!IsPaletteFormat(PixelFormat()) || x < 0 || x >= Width() || y < 0 || y >= Height()) return;
  WriteIndex(ScanLine(y), x, image_->bitsPerPixel, index);
}

void TBitmap::SetResolution(std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter) {
  // The resolution is part of the shared image, so without this it would change for the other
  // holders too.
  Unshare();
  image_->xPelsPerMeter = xPelsPerMeter;
  image_->yPelsPerMeter = yPelsPerMeter;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty()) return;
  if (GetTransparent()) {
    canvas.TransparentStretchDraw(rect, *this, TransparentColor());
  } else {
    canvas.TransparentStretchDraw(rect, *this, clNone);
  }
}

// The return value is the number of bytes filled in, 0 for refused arguments. Device bitmaps, and
// buffers too small for the long record, get the short one.
int GetObjectInfo(HBITMAP handle, int bufferSize, void* buffer) {
  if (handle == nullptr || buffer == nullptr || bufferSize < kBitmapRecordSize) return 0;
  BitmapRecord bm;
  bm.bmType = 0;
  bm.bmWidth = handle->width;
  bm.bmHeight = handle->height;
  bm.bmWidthBytes = static_cast<std::int32_t>(handle->stride);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<std::uint16_t>(handle->bitsPerPixel);
  const bool section = handle->format != pfDevice;
  bm.bmBits = !section                     ? nullptr
              : handle->storedRows.empty() ? static_cast<const void*>(handle->pixels.data())
                                           : handle->storedRows.data();
  if (!section || bufferSize < kDibSectionRecordSize) {
    *static_cast<BitmapRecord*>(buffer) = bm;
    return kBitmapRecordSize;
  }
  DibSectionRecord ds;
  ds.dsBm = bm;
  ds.dsBmih.biWidth = handle->width;
  ds.dsBmih.biHeight = handle->height;
  ds.dsBmih.biBitCount = static_cast<std::uint16_t>(handle->bitsPerPixel);
  // 16 bits without masks means 5-5-5 in a DIB, so the 5-6-5 format has to announce its masks.
  ds.dsBmih.biCompression = handle->format == pf16bit ? kBiBitfields : kBiRgb;
  ds.dsBmih.biSizeImage =
      static_cast<std::uint32_t>(handle->stride * static_cast<std::size_t>(handle->height));
  ds.dsBmih.biXPelsPerMeter = handle->xPelsPerMeter;
  ds.dsBmih.biYPelsPerMeter = handle->yPelsPerMeter;
  ds.dsBmih.biClrUsed = static_cast<std::uint32_t>(handle->palette.entries.size());
  if (handle->format == pf16bit) {
    ds.dsBitfields[0] = 0xF800;
    ds.dsBitfields[1] = 0x07E0;
    ds.dsBitfields[2] = 0x001F;
  } else if (handle->format == pf15bit) {
    ds.dsBitfields[0] = 0x7C00;
    ds.dsBitfields[1] = 0x03E0;
    ds.dsBitfields[2] = 0x001F;
  }
  ds.dshSection = handle;
  *static_cast<DibSectionRecord*>(buffer) = ds;
  return kDibSectionRecordSize;
}

bool ReadDibBits(HBITMAP handle, HPALETTE /*palette*/, const BitmapInfoHeader& header, RgbQuad* colourTable,
                 void* bits) {
  // Tested before the arguments, so even a call that would be refused anyway uses up the switch.
  if (failNextRead) {
    failNextRead = false;
    return false;
  }
  if (handle == nullptr || bits == nullptr) return false;
  const std::int64_t rows =
      header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
  if (header.biWidth != handle->width || rows != handle->height) return false;
  const int outBits = header.biBitCount;
  if (outBits != 1 && outBits != 4 && outBits != 8 && outBits != 24 && outBits != 32) return false;
  if (outBits <= 8 && colourTable == nullptr) return false;

  // With equal depth the indices are copied as they are, along with the image's own palette, so no
  // colour is matched again.
  const bool sameIndices = outBits <= 8 && handle->bitsPerPixel == outBits && IsPaletteFormat(handle->format);
  std::vector<RgbQuad> table;
  if (outBits <= 8) {
    if (sameIndices) {
      table = handle->palette.entries;
    } else if (outBits == 1) {
      table = DefaultPalette(pf1bit);
    } else {
      table = DefaultPalette(outBits == 4 ? pf4bit : pf8bit);
    }
    // The caller's colour table must have room for 2, 16 or 256 entries: a shorter palette is
    // filled up to the full count.
    table.resize(std::size_t{1} << outBits);
  }
  const std::size_t stride = DibStride(handle->width, outBits);
  auto* out = static_cast<std::uint8_t*>(bits);
  for (int y = 0; y < handle->height; ++y) {
    const std::uint8_t* from = RowOf(*handle, y);
    // A positive height asks for the bottom row first: of three rows, y = 0 goes to place 2. A
    // negative height keeps the top row first.
    const int stored = header.biHeight > 0 ? handle->height - 1 - y : y;
    std::uint8_t* to = out + stride * static_cast<std::size_t>(stored);
    // Clears the padding at the end of the row, which the pixel loops do not reach.
    std::memset(to, 0, stride);
    if (sameIndices) {
      std::memcpy(to, from, stride);
      continue;
    }
    if (outBits == 24 && (handle->format == pfDevice || handle->format == pf32bit)) {
      // Blue, green, red of every blue-green-red-unused pixel.
      for (int x = 0; x < handle->width; ++x) std::memcpy(to + 3 * x, from + 4 * x, 3);
      continue;
    }
    for (int x = 0; x < handle->width; ++x) {
      const TColor c = ReadColor(*handle, from, x);
      switch (outBits) {
        case 1: WriteIndex(to, x, 1, Luma(c) >= 128 ? 1 : 0); break;
        case 4:
        case 8: WriteIndex(to, x, outBits, static_cast<std::uint8_t>(NearestEntry(table, c))); break;
        case 24:
          to[3 * x] = BlueOf(c);
          to[3 * x + 1] = GreenOf(c);
          to[3 * x + 2] = RedOf(c);
          break;
        default:
          to[4 * x] = BlueOf(c);
          to[4 * x + 1] = GreenOf(c);
          to[4 * x + 2] = RedOf(c);
          to[4 * x + 3] = 0;
      }
    }
  }
  // Every refusal comes before the first write, so a false result leaves both the pixels and the
  // colour table of the caller untouched.
  if (outBits <= 8) std::copy(table.begin(), table.end(), colourTable);
  return true;
}

namespace detail {
void FailNextDibReadForTesting() { failNextRead = true; }
}  // namespace detail

}  // namespace telso::graphics
