// Our GIF files read back by giflib, an independent decoder.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "gif/GifFixtures.h"

namespace telso::gif {
namespace {

using graphics::TBitmap;
using graphics::TColor;

// The read position giflib is given as UserData. It borrows the bytes, so the vector must stay
// alive and unchanged until the file handle is closed.
struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

// The count is clamped to what is left, so a file that ends early gives giflib a short read, which
// it reports as an error, instead of a read past the vector. The position grows by no more than
// what was left, so the subtraction cannot wrap.
int ReadBytes(GifFileType* file, GifByteType* out, int count) {
  auto* r = static_cast<Reader*>(file->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), r->bytes->size() - r->at);
  std::memcpy(out, r->bytes->data() + r->at, n);
  r->at += n;
  return static_cast<int>(n);
}

// One frame's picture together with facts about the whole file: pixels and indices belong to the
// frame asked for, while the comments, delays and loop count are gathered from the file whichever
// frame was chosen.
struct Decoded {
  int width = 0, height = 0;
  std::vector<TColor> pixels;  // top row first
  std::vector<int> indices;
  std::vector<std::string> comments;
  int frames = 0;
  std::vector<int> delays;  // per frame, hundredths of a second; -1 without a control block
  int loopCount = -1;       // from the looping block before the first frame; -1 without one
};

// Reads the whole file first and then copies one frame out of it. frameIndex must name a frame
// that exists, since it indexes SavedImages directly. Nothing in the result points into giflib's
// memory, which is freed before the return.
Decoded Decode(const std::vector<std::uint8_t>& bytes, int frameIndex = 0) {
  Reader reader{&bytes};
  int error = 0;
  GifFileType* file = DGifOpen(&reader, ReadBytes, &error);
  if (file == nullptr) throw std::runtime_error("DGifOpen failed");
  // DGifSlurp loads all frames and extensions at once. The handle has no owner that would free it,
  // so each throw after the open closes it first.
  if (DGifSlurp(file) != GIF_OK) {
    DGifCloseFile(file, &error);
    throw std::runtime_error("DGifSlurp failed");
  }
  Decoded d;
  d.frames = file->ImageCount;
  const SavedImage& image = file->SavedImages[frameIndex];
  d.width = image.ImageDesc.Width;
  d.height = image.ImageDesc.Height;
  // A frame's local table takes precedence over the global one, so the colours come out right for
  // the first frame as well as for later frames that bring their own.
  const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
  if (map == nullptr) {
    DGifCloseFile(file, &error);
    throw std::runtime_error("a frame without any colour table");
  }
  // giflib keeps one byte per pixel whatever the code size was. The raw index is stored beside its
  // colour because two equal palette entries would hide a changed index if colours alone were
  // compared.
  for (int i = 0; i < d.width * d.height; ++i) {
    const int index = image.RasterBits[i];
    d.indices.push_back(index);
    const GifColorType c = map->Colors[index];
    d.pixels.push_back(graphics::RGB(c.Red, c.Green, c.Blue));
  }
  for (int i = 0; i < file->ImageCount; ++i) {
    GraphicsControlBlock control;
    // The lookup fails for a frame without a control block. The -1 keeps that apart from a block
    // whose delay is 0.
    d.delays.push_back(DGifSavedExtensionToGCB(file, i, &control) == GIF_OK ? control.DelayTime : -1);
  }
  if (file->ImageCount > 0) {
    const SavedImage& head = file->SavedImages[0];
    // giflib attaches extensions to the image that follows them, and splits an application block
    // into its 11-byte name and a continuation entry with the data. Hence the search for
    // neighbouring pairs. The data are a 1 and then the count, low byte first: 03 02 gives 3 | 2
    // << 8 = 0x0203.
    for (int i = 0; i + 1 < head.ExtensionBlockCount; ++i) {
      const ExtensionBlock& e = head.ExtensionBlocks[i];
      const ExtensionBlock& data = head.ExtensionBlocks[i + 1];
      if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 &&
          std::memcmp(e.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
          data.ByteCount == 3 && data.Bytes[0] == 1)
        d.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
    }
  }
  // Extensions after the last image hang on the file and not on a frame. A comment longer than 255
  // bytes arrives in parts, so 300 characters come as 255 and 45 and are joined here.
  for (int i = 0; i < file->ExtensionBlockCount; ++i) {
    const ExtensionBlock& e = file->ExtensionBlocks[i];
    const std::string data(reinterpret_cast<char*>(e.Bytes), static_cast<std::size_t>(e.ByteCount));
    if (e.Function == COMMENT_EXT_FUNC_CODE) d.comments.push_back(data);
    if (e.Function == CONTINUE_EXT_FUNC_CODE && !d.comments.empty()) d.comments.back() += data;
  }
  DGifCloseFile(file, &error);
  return d;
}

// Goes row by row from the top, the same order as Decoded::pixels, so the two vectors compare
// directly.
std::vector<TColor> PixelsOf(const TBitmap& bitmap) {
  std::vector<TColor> out;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) out.push_back(bitmap.GetPixel(x, y));
  return out;
}

struct PictureCase {
  const char* name;
  int width, height;
  graphics::TPixelFormat format;
  int distinct;  // 0: a palette bitmap
};

class GifRoundTrip : public ::testing::TestWithParam<PictureCase> {};

TEST_P(GifRoundTrip, DecodedPixelsEqualTheSource) {
  const PictureCase& c = GetParam();
  auto bitmap = c.distinct == 0 ? testing::PaletteBitmap(c.width, c.height, c.format)
                                : testing::ColourBitmap(c.width, c.height, c.format, c.distinct);
  TGIFImage image;
  image.Assign(bitmap.get());
  const Decoded d = Decode(image.GifBytes());
  ASSERT_EQ(d.width, c.width);
  ASSERT_EQ(d.height, c.height);
  EXPECT_EQ(d.pixels, PixelsOf(*bitmap));
  // A palette bitmap must keep its indices as well as its colours: a renumbered table could still
  // show the same picture.
  if (c.distinct == 0) {
    for (int y = 0, i = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x, ++i)
        ASSERT_EQ(d.indices[static_cast<std::size_t>(i)], bitmap->GetPixelIndex(x, y));
  }
}

// The odd sizes leave rows that do not fill their last byte: 7 pixels of 4 bits need three and a
// half bytes, 13 of 1 bit leave three bits over. 256 colours are the most one table can hold. The
// names may contain only letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Pictures, GifRoundTrip,
                         ::testing::Values(PictureCase{"Palette8Bit6x5", 6, 5, graphics::pf8bit, 0},
                                           PictureCase{"Palette8Bit1x1", 1, 1, graphics::pf8bit, 0},
                                           PictureCase{"Palette4Bit7x3", 7, 3, graphics::pf4bit, 0},
                                           PictureCase{"Palette1Bit13x2", 13, 2, graphics::pf1bit, 0},
                                           PictureCase{"Palette1Bit1x9", 1, 9, graphics::pf1bit, 0},
                                           PictureCase{"Palette8BitWide", 301, 47, graphics::pf8bit, 0},
                                           PictureCase{"Device6x5", 6, 5, graphics::pfDevice, 11},
                                           PictureCase{"Device1x1", 1, 1, graphics::pfDevice, 1},
                                           PictureCase{"TrueColour24Odd", 17, 9, graphics::pf24bit, 200},
                                           PictureCase{"TrueColour32Wide", 333, 61, graphics::pf32bit, 256}),
                         [](const auto& param) { return std::string(param.param.name); });

// Scattered indices seldom repeat as strings, so nearly each code adds a table entry. With 33153
// pixels the 4096 codes run out several times, and the decoder must follow the coder through each
// restart.
TEST(GifRoundTripMore, RandomPalettePixelsThroughResets) {
  auto bitmap = std::make_unique<TBitmap>(257, 129, graphics::pf8bit);
  std::vector<graphics::RgbQuad> palette(256);
  // Red equals the index, so all 256 entries differ and equal pixels prove equal indices.
  for (int i = 0; i < 256; ++i)
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i ^ 0x5A),
                                            static_cast<std::uint8_t>(255 - i), 0};
  bitmap->SetPaletteEntries(palette);
  std::uint32_t state = 12345;
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 257; ++x) {
      // Unsigned arithmetic wraps, so the sequence is the same on each run. The index comes from
      // bits 23 to 30, because the low bits of such a generator repeat after short periods.
      state = state * 1103515245u + 12345u;
      bitmap->SetPixelIndex(x, y, static_cast<std::uint8_t>(state >> 23));
    }
  TGIFImage image;
  image.Assign(bitmap.get());
  EXPECT_EQ(Decode(image.GifBytes()).pixels, PixelsOf(*bitmap));
}

// All 1200 pixels differ in colour, since x * 6 and y * 8 stay below 256. One table cannot hold
// them, so the file is compared with the reduction's own result and not with the source.
TEST(GifRoundTripMore, ManyColoursDecodeToTheEntriesTheReductionChose) {
  auto bitmap = std::make_unique<TBitmap>(40, 30, graphics::pf24bit);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      bitmap->SetPixel(x, y,
                       graphics::RGB(static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8),
                                     static_cast<std::uint8_t>((x * y) % 256)));
  const auto reduced = ReduceBitmapColours(*bitmap, graphics::pf8bit, rmFrequentColours);
  // The reduced picture is a BMP file image: the offset of its pixels is stored at byte 10, and
  // its palette starts at 54, after headers of 14 and 40 bytes.
  const std::uint8_t* dib = reduced->Memory();
  const std::uint32_t offBits = graphics::ReadLE32(dib + 10);
  TGIFImage image;
  image.Assign(bitmap.get());
  const Decoded d = Decode(image.GifBytes());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // Rows are stored bottom-up, so picture row 0 is stored row 29. A row of 40 bytes is already
      // a multiple of four and has no padding.
      const int chosen = dib[offBits + static_cast<std::size_t>(29 - y) * 40 + static_cast<std::size_t>(x)];
      const std::uint8_t* quad = dib + 54 + 4 * chosen;
      // Palette entries lie in the order blue, green, red.
      ASSERT_EQ(d.pixels[static_cast<std::size_t>(y * 40 + x)], graphics::RGB(quad[2], quad[1], quad[0]))
          << x << "," << y;
    }
}

TEST(GifRoundTripMore, FramesCommentsAndLoopingAreRead) {
  auto a = testing::PaletteBitmap(6, 5, graphics::pf8bit);
  auto b = testing::PaletteBitmap(3, 7, graphics::pf4bit);
  TGIFImage image;
  image.Assign(a.get());
  image.AppendGraphicFrame(b.get());
  image.LoopFlag = true;
  // Two different bytes, so a count written in the wrong byte order would show.
  image.LoopCount = 0x0203;
  // 250 ms are 25 of the hundredths of a second that the file counts in.
  image.FrameAt(1)->DelayMs = 250;
  image.ScreenData->CommentLines.Add(std::string(300, 'q'));
  const auto bytes = image.GifBytes();
  const Decoded second = Decode(bytes, 1);
  EXPECT_EQ(second.frames, 2);
  EXPECT_EQ(second.pixels, PixelsOf(*b));
  EXPECT_EQ(Decode(bytes, 0).pixels, PixelsOf(*a));
  EXPECT_EQ(second.comments, std::vector<std::string>{std::string(300, 'q')});  // all of the long line
  EXPECT_EQ(second.delays, (std::vector<int>{-1, 25}));  // only the second frame has a control block
  EXPECT_EQ(second.loopCount, 0x0203);

  // The same image is written again, so the looping block must follow the flag at each save and
  // not stay from the earlier one.
  image.LoopFlag = false;
  EXPECT_EQ(Decode(image.GifBytes()).loopCount, -1);
}

// Frames share their encoded items between images, and an item may be
// encoded through either image first. Whichever image writes it later, each
// of its frames is written with the table its code stream was made for.
TEST(GifRoundTripMore, AnItemEncodedThroughAnotherImageKeepsItsTable) {
  auto a = testing::ColourBitmap(6, 5, graphics::pf24bit, 11);
  auto b = testing::PaletteBitmap(3, 7, graphics::pf4bit);
  const struct {
    const char* name;
    bool shareScreen;  // the second image is assigned the whole first image
  } cases[] = {{"a frame assigned: separate screen data", false},
               {"an image assigned: shared screen data", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage first;
    first.Assign(a.get());
    first.AppendGraphicFrame(b.get());
    TGIFImage second;
    if (c.shareScreen) {
      second.Assign(&first);
    } else {
      // The second frame has to exist before it can be assigned, so the picture is appended first
      // and its item then replaced by the shared one.
      second.Assign(first.FrameAt(0));
      second.AppendGraphicFrame(b.get());
      second.FrameAt(1)->Assign(first.FrameAt(1));
    }
    // Without shared items the rest would pass and prove nothing, so this stops the test.
    ASSERT_EQ(second.FrameAt(0)->ItemData, first.FrameAt(0)->ItemData);
    ASSERT_EQ(second.FrameAt(1)->ItemData, first.FrameAt(1)->ItemData);
    // The order matters: the second image encodes, and the first then has to write code streams it
    // did not make itself.
    const auto secondBytes = second.GifBytes();  // encodes the shared items
    const auto firstBytes = first.GifBytes();
    for (const auto* bytes : {&secondBytes, &firstBytes}) {
      EXPECT_EQ(Decode(*bytes, 0).pixels, PixelsOf(*a));
      EXPECT_EQ(Decode(*bytes, 1).pixels, PixelsOf(*b));
    }
    // Written again, the first image does not change.
    EXPECT_EQ(first.GifBytes(), firstBytes);
  }
}

}  // namespace
}  // namespace telso::gif
