// Fuzzes a BMP file through what the gif and reduce commands do with it:
// our own bitmap reads it (keeping 1-, 4- and 8-bit palettes), a fresh
// TGIFImage takes it as its one frame and is saved, and the colour reduction
// makes its 8-bit image. The input's length picks the reduction method, so
// that every method sees every kind of picture.
//
// The same bytes also go to the encoder's own reading of 1-, 4- and 8-bit
// file images (the form the reduction hands it), and to the reading where
// the file lies that the commands use (ParseBmpLayout, TBitmap::OverStoredRows,
// ReduceRowsTo8Bits), which must agree with the bitmap reader.
//
// Checks: a refused file leaves the bitmap empty; the GIF reads back with
// giflib at the bitmap's size, every pixel the colour the reduction chose
// (or the bitmap's own for palette bitmaps, which are not reduced); the
// reduction's image reads back as an 8-bit bitmap of the same size; up to
// 256 colours survive the frequent-colours method exactly.
#include "FuzzGifDecode.h"

#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/Exceptions.h"
#include "core/graphics/MemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace telso;
using fuzzing::Check;

constexpr gif::TReductionMethod kMethods[] = {gif::rmFrequentColours, gif::rmBoxSplit,
                                              gif::rmFixed7x8x4,      gif::rmFixed6x6x6,
                                              gif::rmChannelPattern,  gif::rmGreyLevels};
const gif::TReductionMethod kStandard = gif::StandardReduction;

constexpr std::size_t kReducedRowsAt = 1078;
constexpr std::size_t kReducedTableAt = 54;

bool IsPaletteFormat(graphics::TPixelFormat format) {
  return format == graphics::pf1bit || format == graphics::pf4bit || format == graphics::pf8bit;
}

// The colour the 8-bit image gives pixel (x, y), top row 0.
std::uint32_t ReducedColour(std::span<const std::uint8_t> dib, int width, int height, int x, int y) {
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  const std::uint8_t index =
      dib[kReducedRowsAt + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x)];
  const std::uint8_t* quad = dib.data() + kReducedTableAt + 4 * index;
  return graphics::RGB(quad[2], quad[1], quad[0]);
}

// The encoder's own reading of a 1-, 4- or 8-bit BMP file image, which it
// takes from the reduction: refused with its message and no code stream,
// or written as a GIF that giflib reads. Where the file is laid out the way
// the reduction lays it out (40-byte header, full colour table, bottom-up
// rows), the GIF shows the colours the bitmap reader saw.
void EncodeInPlace(const graphics::TMemoryStream& file, const graphics::TBitmap* bitmap) {
  graphics::TBitmap placeholder(1, 1, graphics::pf8bit);
  gif::TGIFImage image;
  image.Assign(&placeholder);
  gif::TGIFFrame* frame = image.FrameAt(0);
  try {
    frame->EncodeFrameFromDib(file);
  } catch (const graphics::EInvalidGraphicOperation& e) {
    Check(std::strcmp(e.what(), gif::kEncodingErrorMessage) == 0 ||
              std::strcmp(e.what(), gif::kTooLargeMessage) == 0,
          "the encoder's refusal");
    Check(!frame->ItemData->CodeStream || frame->ItemData->CodeStream->Size() == 0,
          "a refusal writes no code");
    return;
  }
  graphics::TMemoryStream out;
  image.SaveToStream(out);
  const fuzzing::DecodedGif decoded = fuzzing::DecodeFirstFrame(std::span(out.Memory(), out.Size()));
  Check(decoded.error.empty(), "giflib reads the GIF of a file image");
  Check(decoded.width == frame->ItemData->PixelWidth && decoded.height == frame->ItemData->PixelHeight,
        "the GIF of a file image has its size");

  const std::span<const std::uint8_t> bytes(file.Memory(), file.Size());
  const graphics::BitmapInfoHeader header =
      graphics::ParseInfoHeader(bytes.data() + graphics::kFileHeaderSize);
  if (bitmap == nullptr || header.biSize != graphics::kInfoHeaderSize || header.biClrUsed != 0 ||
      header.biHeight <= 0)
    return;
  Check(decoded.width == bitmap->Width() && decoded.height == bitmap->Height(), "both readers see one size");
  for (int y = 0; y < bitmap->Height(); ++y) {
    for (int x = 0; x < bitmap->Width(); ++x) {
      Check(decoded.pixels[static_cast<std::size_t>(y) * bitmap->Width() + x] == bitmap->GetPixel(x, y),
            "both readers see one picture");
    }
  }
}

// The reading of a BMP file where it lies, which the commands use: the
// headers parsed, palette and 16-bit rows taken where they are, 24-bit rows
// reduced in place. Both readers take and refuse the same files, give the
// same pixels, and the reduction in place gives the same bytes as the
// reduction of the bitmap that was read.
void ReadWhereItLies(std::span<const std::uint8_t> data, const graphics::TBitmap* loaded,
                     gif::TReductionMethod method) {
  graphics::BmpLayout layout;
  try {
    layout = graphics::ParseBmpLayout(data, data.size());
  } catch (const graphics::EInvalidGraphic&) {
    Check(loaded == nullptr, "a file the bitmap reader takes has a layout");
    return;
  }
  Check(loaded != nullptr, "a file with a layout is one the bitmap reader takes");
  Check(layout.width == loaded->Width() && layout.height == loaded->Height(), "the layout's size");
  Check(layout.rowsAt <= layout.end && layout.end <= data.size(), "the rows lie in the file");
  auto owner = std::make_shared<std::vector<std::uint8_t>>(data.begin(), data.end());
  const std::span<std::uint8_t> rows(owner->data() + layout.rowsAt, layout.end - layout.rowsAt);
  if (!layout.bottomUp) {  // both take rows bottom-up
    for (std::size_t a = 0, b = static_cast<std::size_t>(layout.height) - 1; a < b; ++a, --b) {
      std::swap_ranges(rows.begin() + a * layout.stride, rows.begin() + (a + 1) * layout.stride,
                       rows.begin() + b * layout.stride);
    }
    layout.bottomUp = true;
  }
  if (layout.format == graphics::pf24bit) {
    const std::size_t width = static_cast<std::size_t>(layout.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(layout.height); ++y) {
      for (std::size_t i = 3 * width; i < layout.stride; ++i) rows[y * layout.stride + i] = 0;
    }
    graphics::BitmapInfoHeader source;
    source.biWidth = layout.width;
    source.biHeight = layout.height;
    source.biBitCount = 24;
    source.biXPelsPerMeter = layout.xPelsPerMeter;
    source.biYPelsPerMeter = layout.yPelsPerMeter;
    const gif::IndexedImageHead head = gif::ReduceRowsTo8Bits(source, rows, method);
    std::vector<std::uint8_t> inPlace = head.FileHead();
    inPlace.insert(inPlace.end(), rows.begin(), rows.begin() + head.header.biSizeImage);
    const auto reduced = gif::ReduceBitmapColours(*loaded, graphics::pf8bit, method);
    Check(std::vector<std::uint8_t>(reduced->Bytes().begin(), reduced->Bytes().end()) == inPlace,
          "the reduction in place gives the same bytes");
  } else if (layout.format != graphics::pf32bit) {
    const auto over = graphics::TBitmap::OverStoredRows(layout, rows, owner);
    Check(over->PixelFormat() == loaded->PixelFormat(), "both readers give one format");
    for (int y = 0; y < loaded->Height(); ++y)
      for (int x = 0; x < loaded->Width(); ++x)
        Check(over->GetPixel(x, y) == loaded->GetPixel(x, y), "both readers give one picture");
    gif::TGIFImage a, b;
    a.Assign(over.get());
    b.Assign(const_cast<graphics::TBitmap*>(loaded));
    Check(a.GifBytes() == b.GifBytes(), "both readers give one GIF");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gif::StandardReduction = kStandard;
  graphics::TMemoryStream file;
  file.Write(std::span<const std::uint8_t>(data, size));
  file.SetPosition(0);
  graphics::TBitmap bitmap;
  try {
    bitmap.LoadFromStream(file);
  } catch (const graphics::EInvalidGraphic& e) {
    Check(std::strcmp(e.what(), graphics::kInvalidBitmapMessage) == 0, "the refusal's message");
    Check(bitmap.Empty(), "a refused file leaves the bitmap empty");
    EncodeInPlace(file, nullptr);
    ReadWhereItLies(std::span(data, size), nullptr, kMethods[size % std::size(kMethods)]);
    return 0;
  }
  EncodeInPlace(file, &bitmap);
  ReadWhereItLies(std::span(data, size), &bitmap, kMethods[size % std::size(kMethods)]);
  Check(!bitmap.Empty(), "a bitmap that was read has pixels");
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const gif::TReductionMethod method = kMethods[size % std::size(kMethods)];

  // The reduce command.
  const auto reduced = gif::ReduceBitmapColours(bitmap, graphics::pf8bit, method);
  const std::span<const std::uint8_t> dib(reduced->Memory(), reduced->Size());
  graphics::TBitmap back;
  reduced->SetPosition(0);
  back.LoadFromStream(*reduced);
  Check(back.PixelFormat() == graphics::pf8bit, "the reduction is an 8-bit image");
  Check(back.Width() == width && back.Height() == height, "the reduction keeps the size");

  // The gif command.
  gif::TGIFImage image;
  image.Assign(&bitmap);
  Check(image.FrameCount() == 1, "one frame");
  if (method == gif::rmGreyLevels) {
    image.FrameAt(0)->GrayFlag = true;
  } else {
    gif::StandardReduction = method;
  }
  graphics::TMemoryStream out;
  try {
    image.SaveToStream(out);
  } catch (const graphics::EInvalidGraphicOperation& e) {
    Check(std::strcmp(e.what(), gif::kTooLargeMessage) == 0 && (width > 65535 || height > 65535),
          "only a picture too large for GIF is refused");
    return 0;
  }
  const fuzzing::DecodedGif decoded = fuzzing::DecodeFirstFrame(std::span(out.Memory(), out.Size()));
  Check(decoded.error.empty(), "giflib reads the GIF");
  Check(decoded.frames == 1 && decoded.width == width && decoded.height == height, "the GIF's size");

  const bool ownPalette = IsPaletteFormat(bitmap.PixelFormat());
  std::set<std::uint32_t> colours;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t gifColour = decoded.pixels[static_cast<std::size_t>(y) * width + x];
      const std::uint32_t expected =
          ownPalette ? bitmap.GetPixel(x, y) : ReducedColour(dib, width, height, x, y);
      Check(gifColour == expected, "every GIF pixel is the colour chosen for it");
      if (colours.size() <= 256) colours.insert(bitmap.GetPixel(x, y));
    }
  }
  if (method == gif::rmFrequentColours && colours.size() <= 256) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        Check(ReducedColour(dib, width, height, x, y) == bitmap.GetPixel(x, y),
              "up to 256 colours are kept exactly");
      }
    }
  }
  return 0;
}
