/*
 * Checks how frames become GIF image data: table sizes, exact LZW bytes, colour reduction, and
 * what is left behind when encoding fails. Most tests assign a fixture bitmap to a TGIFImage,
 * which leaves its frame unencoded, and then encode through the image or, for a DIB stream,
 * through the frame's EncodeFrameFromDib. Results are read from the frame's ItemData and the
 * image's ScreenData. GrayFlag has to be set between assignment and encoding to affect the result.
 */
#include <gtest/gtest.h>

#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "gif/GifFixtures.h"
#include "gif/GifTestSupport.h"

namespace telso::gif {
namespace {

using graphics::TMemoryStream;
using testing::DibImage;
using testing::PaletteBitmap;

// tableBits is the base-2 logarithm of entries. minimumCodeSize equals it except for two colours,
// where an index needs 1 bit but GIF LZW data starts at a code size of at least 2.
struct PaletteCase {
  graphics::TPixelFormat format;
  int entries;
  int tableBits;
  int minimumCodeSize;
};

TEST(GifEncoding, PaletteBitmapsKeepTheirOwnPalette) {
  for (const PaletteCase& c :
       {PaletteCase{graphics::pf1bit, 2, 1, 2}, PaletteCase{graphics::pf4bit, 16, 4, 4},
        PaletteCase{graphics::pf8bit, 256, 8, 8}}) {
    auto bitmap = PaletteBitmap(7, 3, c.format);
    TGIFImage image;
    image.Assign(bitmap.get());
    image.FrameAt(0)->GrayFlag = true;  // no effect on a palette bitmap
    image.EncodePendingFrames();
    const TGIFItem& item = *image.FrameAt(0)->ItemData;
    EXPECT_EQ(item.LocalTable.EntryCount, c.entries);
    EXPECT_EQ(item.TableBits, c.tableBits);
    EXPECT_EQ(item.CodeStream->Vector().front(), c.minimumCodeSize);
    EXPECT_EQ(item.PixelWidth, 7);
    EXPECT_EQ(item.PixelHeight, 3);
    const graphics::RgbQuad q = bitmap->PaletteEntries()[1];
    EXPECT_EQ(item.LocalTable.Entries[1], (RgbTriplet{q.red, q.green, q.blue}));
    // Frame 0 needs no table of its own because its palette becomes the global one; LocalTable
    // stays filled all the same.
    EXPECT_EQ(image.ScreenData->GlobalTable, item.LocalTable);
    EXPECT_EQ(image.ScreenData->GlobalBits, c.tableBits);
    EXPECT_FALSE(image.FrameAt(0)->OwnTableFlag);
    EXPECT_FALSE(image.FrameAt(0)->InterlaceFlag);
  }
}

TEST(GifEncoding, FromDibGivesTheLzwOfItsRows) {
  TGIFImage image;
  auto bitmap = PaletteBitmap(4, 1, graphics::pf8bit);
  image.Assign(bitmap.get());
  TGIFFrame* frame = image.FrameAt(0);
  frame->EncodeFrameFromDib(DibImage(2, 2, 8, {7, 7, 7, 7}, {}));
  // Code size 8, a block of 6 bytes, then the terminator 0. Read 9 bits at a time from the low
  // end, the block holds 256 (clear), 7, 258 (the pair 7 7 just added), 7 and 257 (end).
  EXPECT_EQ(frame->ItemData->CodeStream->Vector(), testing::Hex("08 06 00 0F 08 3C 10 10 00"));
  EXPECT_EQ(frame->ItemData->PixelWidth, 2);
}

TEST(GifEncoding, BadOrShortDibImagesChangeNothing) {
  const auto good = DibImage(5, 3, 8, std::vector<int>(15, 1), {});
  struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  };
  // Each entry spoils one thing in a valid stream. The headers take 14 + 40 = 54 bytes, so cutting
  // at 53 leaves them one byte short. A row of 5 pixels is padded to 8 bytes, so a height of 40000
  // asks for 320000 bytes of rows.
  const std::vector<Damage> cases = {
      {"24 bits", [](auto& b) { graphics::WriteLE16(b.data() + 28, 24); }},
      {"no header", [](auto& b) { b.erase(b.begin() + 53, b.end()); }},
      {"rows cut", [](auto& b) { b.pop_back(); }},
      {"offset past the end", [](auto& b) { graphics::WriteLE32(b.data() + 10, 5000); }},
      {"offset inside the headers", [](auto& b) { graphics::WriteLE32(b.data() + 10, 20); }},
      {"negative height",
       [](auto& b) { graphics::WriteLE32(b.data() + 22, static_cast<std::uint32_t>(-3)); }},
      {"zero width", [](auto& b) { graphics::WriteLE32(b.data() + 18, 0); }},
      {"huge height", [](auto& b) { graphics::WriteLE32(b.data() + 22, 40000); }},
  };
  for (const Damage& d : cases) {
    std::vector<std::uint8_t> bytes = good.Vector();
    d.apply(bytes);
    TMemoryStream stream;
    stream.Write(bytes);
    TGIFImage image;
    auto bitmap = PaletteBitmap(2, 2, graphics::pf8bit);
    image.Assign(bitmap.get());
    TGIFFrame* frame = image.FrameAt(0);
    // Set beforehand so that the check after the failure can tell an untouched frame from a reset
    // one.
    frame->InterlaceFlag = true;
    try {
      frame->EncodeFrameFromDib(stream);
      ADD_FAILURE() << d.name;
    } catch (const graphics::EInvalidGraphicOperation& e) {
      EXPECT_STREQ(e.what(), kEncodingErrorMessage) << d.name;
    }
    EXPECT_FALSE(frame->ItemData->CodeStream) << d.name;
    EXPECT_EQ(frame->ItemData->LocalTable.EntryCount, 0) << d.name;
    EXPECT_TRUE(frame->InterlaceFlag) << d.name;
  }
}

TEST(GifEncoding, AColourTableCutByTheEndOfTheStreamReadsNothingPastIt) {
  // A 1 x 1 8-bit image whose table would run far past the stream: the rows
  // sit right after the header, and the entries past the end stay zero.
  std::vector<std::uint8_t> bytes(58, 0);  // headers and one stored row of 4 bytes
  graphics::SerializeFileHeader(58, 54, bytes.data());
  graphics::BitmapInfoHeader h = testing::Header(1, 1, 8);
  graphics::SerializeInfoHeader(h, bytes.data() + 14);
  // These bytes serve twice: as the row, the single pixel has index 9; as table entry 0, stored
  // blue, green, red, they read {7, 8, 9}. Entry 1 would start at offset 58, where the stream
  // ends.
  bytes[54] = 9;
  bytes[55] = 8;
  bytes[56] = 7;
  TMemoryStream stream;
  stream.Write(bytes);
  TGIFImage image;
  auto bitmap = PaletteBitmap(2, 2, graphics::pf8bit);
  image.Assign(bitmap.get());
  image.FrameAt(0)->EncodeFrameFromDib(stream);
  const RgbTable& table = image.FrameAt(0)->ItemData->LocalTable;
  EXPECT_EQ(table.EntryCount, 256);
  EXPECT_EQ(table.Entries[0], (RgbTriplet{7, 8, 9}));
  EXPECT_EQ(table.Entries[1], (RgbTriplet{}));
}

TEST(GifEncoding, TheFirstFrameSuppliesTheGlobalTable) {
  auto a = PaletteBitmap(2, 2, graphics::pf4bit);
  auto b = PaletteBitmap(2, 2, graphics::pf4bit);
  TGIFImage image;
  image.Assign(a.get());
  image.AppendGraphicFrame(b.get());
  image.EncodePendingFrames();
  EXPECT_FALSE(image.FrameAt(0)->OwnTableFlag);
  EXPECT_TRUE(image.FrameAt(1)->OwnTableFlag);  // even with an equal table
  // Holds because both fixtures have the same palette; the global table itself comes from frame 0.
  EXPECT_EQ(image.ScreenData->GlobalTable, image.FrameAt(1)->ItemData->LocalTable);
}

// EAbort clears more than other errors do: the code stream is dropped and DelayMs returns to 0,
// while the bitmap stays. The ending stage, 2, is still reported after the throw at stage 1.
TEST(GifEncoding, AnAbortResetsTheFrame) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  image.FrameAt(0)->DelayMs = 500;
  std::vector<int> stages;
  image.OnProgress = [&](graphics::TGraphic& sender, graphics::TProgressStage stage, std::uint8_t, bool,
                         const graphics::TRect&, const std::string&) {
    EXPECT_EQ(&sender, &image);
    stages.push_back(stage);
    if (stage == graphics::psRunning) throw graphics::EAbort();
  };
  TMemoryStream out;
  EXPECT_THROW(image.SaveToStream(out), graphics::EAbort);
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(out.Size(), 0u);
  EXPECT_FALSE(image.FrameAt(0)->ItemData->CodeStream);
  EXPECT_EQ(image.FrameAt(0)->DelayMs, 0);
  EXPECT_TRUE(image.FrameAt(0)->FrameBitmap);
}

// Unlike an abort, an ordinary exception leaves a code stream object behind, with size 0. That
// must count as not encoded, or the later GifBytes call could not match a fresh image.
TEST(GifEncoding, AnotherFailureLeavesNoPartialImageData) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  image.OnProgress = [](graphics::TGraphic&, graphics::TProgressStage stage, std::uint8_t percent, bool,
                        const graphics::TRect&, const std::string&) {
    if (stage == graphics::psRunning && percent >= 60) throw std::runtime_error("disk full");
  };
  TMemoryStream out;
  EXPECT_THROW(image.SaveToStream(out), std::runtime_error);
  ASSERT_TRUE(image.FrameAt(0)->ItemData->CodeStream);
  EXPECT_EQ(image.FrameAt(0)->ItemData->CodeStream->Size(), 0u);
  image.OnProgress = nullptr;
  TGIFImage fresh;
  fresh.Assign(bitmap.get());
  EXPECT_EQ(image.GifBytes(), fresh.GifBytes());
}

TEST(GifEncoding, AFrameWithAnEmptyBitmapStopsTheSave) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  image.AppendGraphicFrame(bitmap.get());
  // Gives the second frame an empty bitmap. Frames are encoded in order, so the first keeps its
  // finished data when this one raises the error.
  image.FrameAt(1)->NewFrameBitmap();
  try {
    image.GifBytes();
    FAIL();
  } catch (const graphics::EInvalidGraphicOperation& e) {
    EXPECT_STREQ(e.what(), kNoDataMessage);
  }
  EXPECT_TRUE(image.FrameAt(0)->ItemData->CodeStream);  // encoded before the error
  EXPECT_FALSE(image.FrameAt(1)->ItemData->CodeStream);
}

TEST(GifEncoding, ATrueColourFrameIsReducedTo256Entries) {
  auto bitmap = testing::ColourBitmap(6, 5, graphics::pfDevice, 9);
  TGIFImage image;
  image.Assign(bitmap.get());
  const auto gif = image.GifBytes();
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
  // Byte 10 follows the 6-byte signature and two 16-bit sizes. 0xF7 is 1 111 0 111 in binary:
  // global table present, colour resolution 7, unsorted, and size field 7, meaning 2^(7+1) = 256
  // entries, although the picture has at most 9 colours.
  EXPECT_EQ(gif[10], 0xF7);
  EXPECT_EQ(image.ScreenData->GlobalTable.EntryCount, 256);
  EXPECT_FALSE(image.FrameAt(0)->GrayFlag);
}

TEST(GifEncoding, AGreyFrameIsReducedToGreys) {
  auto bitmap = testing::ColourBitmap(6, 5, graphics::pf24bit, 9);
  TGIFImage image;
  image.Assign(bitmap.get());
  image.FrameAt(0)->GrayFlag = true;
  image.EncodePendingFrames();
  const RgbTable& table = image.FrameAt(0)->ItemData->LocalTable;
  EXPECT_EQ(table.Entries[200], (RgbTriplet{200, 200, 200}));
  EXPECT_TRUE(image.FrameAt(0)->GrayFlag);
}

TEST(GifEncoding, GreyAsTheStandardMethodMarksTheFrameGrey) {
  auto bitmap = testing::ColourBitmap(6, 5, graphics::pf24bit, 9);
  // This setting outlives the test, so the old value has to go back or later tests would reduce to
  // grey as well.
  const TReductionMethod saved = StandardReduction;
  StandardReduction = rmGreyLevels;
  TGIFImage image;
  image.Assign(bitmap.get());
  image.EncodePendingFrames();
  StandardReduction = saved;
  EXPECT_TRUE(image.FrameAt(0)->GrayFlag);
}

}  // namespace
}  // namespace telso::gif
