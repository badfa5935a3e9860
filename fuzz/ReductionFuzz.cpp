// Fuzzes the encoder with small bitmaps of every pixel format: each bitmap
// is assigned to a fresh TGIFImage and saved once for every reduction
// method, and giflib must read every pixel back as the colour the reduction
// chose for it (for 1-, 4- and 8-bit bitmaps, which are encoded with their
// own palette, the bitmap's own colour).
//
// Input, byte by byte: width - 1 (mod 24), height - 1 (mod 24), the pixel
// format (mod 8); for the palette formats the number of palette entries
// less one and then red, green, blue of each; then the stored rows as they
// lie in memory, top row first. Missing bytes are zero.
#include "FuzzGifDecode.h"

#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <vector>

namespace {

using namespace telso;
using fuzzing::Check;

constexpr gif::TReductionMethod kMethods[] = {gif::rmFrequentColours, gif::rmBoxSplit,
                                              gif::rmFixed7x8x4,      gif::rmFixed6x6x6,
                                              gif::rmChannelPattern,  gif::rmGreyLevels};
constexpr graphics::TPixelFormat kFormats[] = {graphics::pf1bit,  graphics::pf4bit,  graphics::pf8bit,
                                               graphics::pf15bit, graphics::pf16bit, graphics::pf24bit,
                                               graphics::pf32bit, graphics::pfDevice};
const gif::TReductionMethod kStandard = gif::StandardReduction;

constexpr std::size_t kReducedRowsAt = 1078;
constexpr std::size_t kReducedTableAt = 54;

class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  std::uint8_t Next() { return at_ < data_.size() ? data_[at_++] : 0; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

int PaletteSize(graphics::TPixelFormat format) {
  return format == graphics::pf1bit   ? 2
         : format == graphics::pf4bit ? 16
         : format == graphics::pf8bit ? 256
                                      : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(std::span(data, size));
  const int width = 1 + in.Next() % 24;
  const int height = 1 + in.Next() % 24;
  const graphics::TPixelFormat format = kFormats[in.Next() % std::size(kFormats)];
  graphics::TBitmap bitmap(width, height, format);
  if (const int paletteSize = PaletteSize(format)) {
    std::vector<graphics::RgbQuad> palette(static_cast<std::size_t>(1 + in.Next() % paletteSize));
    for (auto& entry : palette) {
      entry.red = in.Next();
      entry.green = in.Next();
      entry.blue = in.Next();
    }
    bitmap.SetPaletteEntries(palette);
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (std::size_t i = 0; i < bitmap.RowBytes(); ++i) row[i] = in.Next();
  }

  const bool ownPalette = PaletteSize(format) != 0;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) colours.insert(bitmap.GetPixel(x, y));

  for (const gif::TReductionMethod method : kMethods) {
    gif::StandardReduction = kStandard;
    const auto reduced = gif::ReduceBitmapColours(bitmap, graphics::pf8bit, method);
    const std::span<const std::uint8_t> dib(reduced->Memory(), reduced->Size());
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    Check(dib.size() == kReducedRowsAt + stride * static_cast<std::size_t>(height),
          "the 8-bit image's length");
    Check(dib[0] == 'B' && dib[1] == 'M' && graphics::ReadLE32(dib.data() + 10) == kReducedRowsAt,
          "the 8-bit image's file header");

    gif::TGIFImage image;
    image.Assign(&bitmap);
    if (method == gif::rmGreyLevels) {
      image.FrameAt(0)->GrayFlag = true;
    } else {
      gif::StandardReduction = method;
    }
    graphics::TMemoryStream out;
    image.SaveToStream(out);
    gif::StandardReduction = kStandard;
    const fuzzing::DecodedGif decoded = fuzzing::DecodeFirstFrame(std::span(out.Memory(), out.Size()));
    Check(decoded.error.empty(), "giflib reads the GIF");
    Check(decoded.frames == 1 && decoded.width == width && decoded.height == height, "the GIF's size");

    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t index = dib[kReducedRowsAt + static_cast<std::size_t>(height - 1 - y) * stride +
                                       static_cast<std::size_t>(x)];
        const std::uint8_t* quad = dib.data() + kReducedTableAt + 4 * index;
        const std::uint32_t chosen = graphics::RGB(quad[2], quad[1], quad[0]);
        const std::uint32_t gifColour = decoded.pixels[static_cast<std::size_t>(y) * width + x];
        Check(gifColour == (ownPalette ? bitmap.GetPixel(x, y) : chosen),
              "every GIF pixel is the colour chosen for it");
        if (method == gif::rmGreyLevels) {
          Check(quad[0] == quad[1] && quad[1] == quad[2], "grey levels are grey");
        }
        if (method == gif::rmFrequentColours && colours.size() <= 256) {
          Check(chosen == bitmap.GetPixel(x, y), "up to 256 colours are kept exactly");
        }
      }
    }
  }
  return 0;
}
