// ReduceBitmapColours and ReduceBitmapToCount on bitmaps: the BMP file image
// handed back, the paths by target and format, and the errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ReductionTestSupport.h"
#include "core/gif/ColourReduction.h"
#include "core/gif/GifMessages.h"
#include "core/graphics/Exceptions.h"

namespace telso::gif::test {
namespace {

using graphics::RgbQuad;
using graphics::TBitmap;
using graphics::TPixelFormat;

// Thirty different colours, each in its own box-split cell.
Rgb Varied(int x, int y) {
  // Red fits a byte up to x = 5 (243) and green up to y = 4 (247). Beyond that the cast wraps: x =
  // 6 gives 291 - 256 = 35, still a red no other column has.
  return Rgb{static_cast<std::uint8_t>(x * 48 + 3), static_cast<std::uint8_t>(y * 60 + 7),
             static_cast<std::uint8_t>((x + 2 * y) % 4 * 80 + 9)};
}

// The loops below run over this list, and its length is the number of different outputs expected
// of the methods, so a new method belongs here too.
const TReductionMethod kAllMethods[] = {rmFrequentColours, rmBoxSplit,       rmFixed7x8x4,
                                        rmFixed6x6x6,      rmChannelPattern, rmGreyLevels};

// Counts the "not implemented" notices raised during a test. The callback captures the fixture, so
// TearDown removes it before the fixture is destroyed.
class NoticeCounter : public ::testing::Test {
 protected:
  void SetUp() override {
    SetNotImplementedNotice([this] { ++notices_; });
  }
  void TearDown() override { SetNotImplementedNotice(nullptr); }
  int notices_ = 0;
};

// --- the output layout -----------------------------------------------------------

struct LayoutCase {
  TReductionMethod method;
  // The expected biClrImportant; it is compared as a single byte, so it has to stay below 256.
  std::uint32_t clrImportant;
};

// Runs each method on the same 6 x 5 device bitmap and compares all 54 header bytes. Only the
// count of important colours differs between the methods.
class IndexedLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(IndexedLayout, HeaderBytes) {
  auto bitmap = MakeBitmap(6, 5, graphics::pfDevice, Varied);
  auto stream = ReduceBitmapColours(*bitmap, graphics::pf8bit, GetParam().method);
  // The stream is handed back at its start, so a caller can read it without seeking.
  ASSERT_EQ(stream->Position(), 0u);
  const IndexedImage image(*stream);
  // 1078 is 14 bytes of file header, 40 of info header and 256 table entries of 4 bytes. Each row
  // of 6 indices is padded to 8.
  ASSERT_EQ(image.bytes.size(), 1078u + 8 * 5);
  // One header field group per row.
  // clang-format off
  const std::uint8_t expected[54] = {
      'B', 'M', 0x5E, 0x04, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0,  // file header: 1118 bytes, rows at 1078
      40,  0,   0,    0,    6, 0, 0, 0, 5, 0, 0,    0,    1, 0, 8, 0,  // size, width, height, planes, bits
      0,   0,   0,    0,    40, 0, 0, 0,                             // uncompressed, 8 x 5 bytes
      0,   0,   0,    0,    0, 0, 0, 0,                              // no resolution (device bitmap)
      0,   0,   0,    0,                                             // biClrUsed
      static_cast<std::uint8_t>(GetParam().clrImportant), 0, 0, 0};
  // clang-format on
  for (std::size_t i = 0; i < 54; ++i) EXPECT_EQ(image.bytes[i], expected[i]) << "byte " << i;
}

// The box split reports the boxes it made, here one for each of the 30 colours. The fixed palettes
// report their full size, 7 x 8 x 4 = 224 and 6 x 6 x 6 = 216; the others leave the field 0.
INSTANTIATE_TEST_SUITE_P(Methods, IndexedLayout,
                         ::testing::Values(LayoutCase{rmFrequentColours, 0}, LayoutCase{rmBoxSplit, 30},
                                           LayoutCase{rmFixed7x8x4, 224}, LayoutCase{rmFixed6x6x6, 216},
                                           LayoutCase{rmChannelPattern, 0}, LayoutCase{rmGreyLevels, 0}));

// Offsets 38 and 42 are the horizontal and vertical resolution. Both bitmaps are given the same
// values, but only the 24-bit section passes them on; the device bitmap writes zeros.
TEST(IndexedLayout, SectionKeepsItsResolution) {
  auto section = MakeBitmap(6, 5, graphics::pf24bit, Varied);
  section->SetResolution(3780, 2835);
  const IndexedImage fromSection(*ReduceBitmapColours(*section, graphics::pf8bit, rmFrequentColours));
  EXPECT_EQ(fromSection.U32(38), 3780u);
  EXPECT_EQ(fromSection.U32(42), 2835u);

  auto device = MakeBitmap(6, 5, graphics::pfDevice, Varied);
  device->SetResolution(3780, 2835);
  const IndexedImage fromDevice(*ReduceBitmapColours(*device, graphics::pf8bit, rmFrequentColours));
  EXPECT_EQ(fromDevice.U32(38), 0u);
  EXPECT_EQ(fromDevice.U32(42), 0u);
}

struct SizeCase {
  int width;
  int height;
  // Bytes of a stored row at one byte per pixel: the width rounded up to a multiple of 4, so 5
  // gives 8 and 1023 gives 1024.
  std::size_t stride;
};

class IndexedSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(IndexedSizes, RowsArePaddedWithZerosToFourBytes) {
  const SizeCase c = GetParam();
  // At most 7 reds and 5 greens occur, so the picture has no more than 35 colours and the
  // frequent-colour method can keep each of them exactly.
  auto bitmap = MakeBitmap(c.width, c.height, graphics::pf24bit, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x % 7 * 30), static_cast<std::uint8_t>(y * 40), 99};
  });
  for (TReductionMethod method : kAllMethods) {
    const IndexedImage image(*ReduceBitmapColours(*bitmap, graphics::pf8bit, method));
    const std::size_t length = 1078 + c.stride * static_cast<std::size_t>(c.height);
    ASSERT_EQ(image.bytes.size(), length) << int{method};
    // Offset 2 holds the file size, 10 the start of the rows and 34 the size of the rows alone.
    EXPECT_EQ(image.U32(2), length);
    EXPECT_EQ(image.U32(10), 1078u);
    EXPECT_EQ(image.U32(34), c.stride * static_cast<std::size_t>(c.height));
    // The last pixel of the last stored row is where the stride puts it.
    const Rgb last{static_cast<std::uint8_t>((c.width - 1) % 7 * 30),
                   static_cast<std::uint8_t>((c.height - 1) * 40), 99};
    // Reads past the picture's width into the padding. Where the width is already a multiple of 4,
    // as with 8, the inner loop has nothing to check.
    for (int y = 0; y < c.height; ++y) {
      for (int x = c.width; x < static_cast<int>(c.stride); ++x)
        EXPECT_EQ(image.IndexAt(x, y), 0) << x << "," << y;
    }
    // Only this method is sure to give the colour back unchanged; the others round it or drop
    // channels.
    if (method == rmFrequentColours) {
      EXPECT_EQ(image.ColourAtPixel(c.width - 1, c.height - 1), last);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, IndexedSizes,
                         ::testing::Values(SizeCase{1, 1, 4}, SizeCase{1, 3, 4}, SizeCase{5, 2, 8},
                                           SizeCase{6, 5, 8}, SizeCase{8, 1, 8}, SizeCase{1023, 3, 1024}));

// PaddedRowBytes takes the bits of a row: 5 x 24 = 120 bits are 15 bytes, padded to 16.
// AlignedRowBytes takes width, bits per pixel and alignment in bits: 33 bits need two 32-bit
// words, which is 8 bytes.
TEST(RowStrides, InputAndOutput) {
  EXPECT_EQ(PaddedRowBytes(1 * 24), 4);
  EXPECT_EQ(PaddedRowBytes(5 * 24), 16);
  EXPECT_EQ(PaddedRowBytes(5 * 8), 8);
  EXPECT_EQ(AlignedRowBytes(1, 8, 32), 4);
  EXPECT_EQ(AlignedRowBytes(5, 24, 32), 16);
  EXPECT_EQ(AlignedRowBytes(33, 1, 32), 8);
  EXPECT_EQ(PaletteSizeOf(graphics::pf1bit), 2);
  EXPECT_EQ(PaletteSizeOf(graphics::pf4bit), 16);
  EXPECT_EQ(PaletteSizeOf(graphics::pf8bit), 256);
  EXPECT_EQ(PaletteSizeOf(graphics::pf24bit), 0);
  EXPECT_EQ(PaletteSizeOf(graphics::pfDevice), 0);
}

// The header length is 40 bytes plus 4 for each table entry: 48 for 2 entries, 104 for 16 and 1064
// for 256. The image length is the padded row times 3 rows; at 24 bits, 5 pixels take 15 bytes and
// so 16.
TEST(DibMeasures, HeaderAndImageLengths) {
  TBitmap bitmap(5, 3, graphics::pfDevice);
  const struct {
    TPixelFormat target;
    int header;
    int image;
    int bits;
  } cases[] = {{graphics::pf1bit, 48, 4 * 3, 1},
               {graphics::pf4bit, 104, 4 * 3, 4},
               {graphics::pf8bit, 1064, 8 * 3, 8},
               {graphics::pf24bit, 40, 16 * 3, 24},
               {graphics::pf32bit, 40, 20 * 3, 32}};  // planes x bits of the device bitmap
  for (const auto& c : cases) {
    const DibMeasure m = MeasureDibFor(bitmap.Handle(), c.target);
    EXPECT_EQ(m.headerLength, c.header) << int{c.target};
    EXPECT_EQ(m.imageLength, c.image) << int{c.target};
    EXPECT_EQ(DescribeBitmapAs(bitmap.Handle(), c.target).biBitCount, c.bits) << int{c.target};
  }
}

// --- what each output pixel's table colour is --------------------------------------

Rgb NearestOf(const Rgb& c, const std::vector<int>& rl, const std::vector<int>& gl,
              const std::vector<int>& bl) {
  // The strict comparison keeps the lower level on a tie, as the levels are listed in rising
  // order: 64 is 21 away from both 43 and 85 and becomes 43.
  auto nearest = [](int v, const std::vector<int>& levels) {
    int best = levels[0];
    for (int l : levels)
      if (std::abs(l - v) < std::abs(best - v)) best = l;
    return static_cast<std::uint8_t>(best);
  };
  return Rgb{nearest(c.r, rl), nearest(c.g, gl), nearest(c.b, bl)};
}

// The colour a method should give pixel x of stored row y.
Rgb ExpectedColour(TReductionMethod method, const Rgb& c, int x, int y) {
  // Each list spreads its levels evenly over 0 to 255, rounded to whole numbers: the steps are 85,
  // 51, 42.5 and about 36.4.
  const std::vector<int> l4{0, 85, 170, 255}, l6{0, 51, 102, 153, 204, 255},
      l7{0, 43, 85, 128, 170, 213, 255}, l8{0, 36, 73, 109, 146, 182, 219, 255};
  switch (method) {
    case rmFrequentColours: return c;
    // The weights add up to 256, so white stays 255 and no sum leaves the byte range.
    case rmGreyLevels: {
      const auto v = static_cast<std::uint8_t>((77 * c.r + 150 * c.g + 29 * c.b) / 256);
      return Rgb{v, v, v};
    }
    // A box spans 16 values in each channel and is shown by its upper end: 35 lies in 32 to 47 and
    // gives 47. The darkest box would give 15, 15, 15 and is made black instead.
    case rmBoxSplit: {
      const auto mean = [](std::uint8_t v) { return static_cast<std::uint8_t>((v / 16) * 16 + 15); };
      const Rgb m{mean(c.r), mean(c.g), mean(c.b)};
      return (m.r <= 16 && m.g <= 16 && m.b <= 16) ? Rgb{} : m;
    }
    case rmFixed6x6x6: return NearestOf(c, l6, l6, l6);
    case rmFixed7x8x4: return NearestOf(c, l7, l8, l4);
    // Each pixel keeps one channel, chosen by its diagonal, with the two lowest bits cleared: a
    // red of 243 becomes 240. Here y counts stored rows; counting from the top would shift the
    // pattern.
    case rmChannelPattern:
      switch ((x + y) % 3) {
        case 0: return Rgb{static_cast<std::uint8_t>(c.r & 0xFC), 0, 0};
        case 1: return Rgb{0, static_cast<std::uint8_t>(c.g & 0xFC), 0};
        default: return Rgb{0, 0, static_cast<std::uint8_t>(c.b & 0xFC)};
      }
  }
  return {};
}

struct PickCase {
  TReductionMethod method;
  TPixelFormat format;
};

// Checks every output pixel against ExpectedColour, which works out the method's rule separately
// from the code under test.
class PixelPicks : public ::testing::TestWithParam<PickCase> {};

TEST_P(PixelPicks, EachPixelGetsTheMethodsColour) {
  const PickCase c = GetParam();
  // 6 x 5 and 5 x 6 would show swapped dimensions. At 24 bits these widths need 2, 1, 1 and 3
  // bytes of row padding, so a wrong input stride shows as well.
  for (const auto& [w, h] : {std::pair{6, 5}, std::pair{5, 6}, std::pair{1, 4}, std::pair{7, 2}}) {
    auto bitmap = MakeBitmap(w, h, c.format, Varied);
    const IndexedImage image(*ReduceBitmapColours(*bitmap, graphics::pf8bit, c.method));
    ASSERT_EQ(image.Width(), w);
    ASSERT_EQ(image.Height(), h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The image counts rows as stored, from the bottom, while GetPixel counts from the top:
        // with h = 5, stored row 0 is the bitmap's row 4.
        const Rgb got = image.ColourAtPixel(x, y);
        // The bitmap's own colour: a 16-bit bitmap holds fewer levels.
        const graphics::TColor source = bitmap->GetPixel(x, h - 1 - y);
        const Rgb colour{graphics::RedOf(source), graphics::GreenOf(source), graphics::BlueOf(source)};
        const Rgb want = ExpectedColour(c.method, colour, x, y);
        EXPECT_TRUE(got == want) << w << "x" << h << " pixel " << x << "," << y << ": got " << int{got.r}
                                 << "," << int{got.g} << "," << int{got.b} << " want " << int{want.r} << ","
                                 << int{want.g} << "," << int{want.b};
      }
    }
  }
}

// The 16-bit case is the reason for reading the source colour back from the bitmap rather than
// calling Varied again.
INSTANTIATE_TEST_SUITE_P(Methods, PixelPicks,
                         ::testing::Values(PickCase{rmFrequentColours, graphics::pfDevice},
                                           PickCase{rmFrequentColours, graphics::pf24bit},
                                           PickCase{rmFrequentColours, graphics::pf32bit},
                                           PickCase{rmBoxSplit, graphics::pfDevice},
                                           PickCase{rmFixed7x8x4, graphics::pfDevice},
                                           PickCase{rmFixed6x6x6, graphics::pf24bit},
                                           PickCase{rmChannelPattern, graphics::pfDevice},
                                           PickCase{rmGreyLevels, graphics::pf16bit}));

TEST(FrequentColoursOnBitmaps, FirstMetCountsFromTheBottomRow) {
  // Two colours of one pixel each: the one in the bottom row comes first,
  // though it is drawn below the other; grey fills the rest.
  auto bitmap = MakeBitmap(6, 5, graphics::pfDevice, [](int x, int y) {
    if (y == 4 && x == 0) return Rgb{1, 2, 3};  // top row
    if (y == 0 && x == 5) return Rgb{4, 5, 6};  // bottom row
    return Rgb{90, 90, 90};
  });
  const IndexedImage image(*ReduceBitmapColours(*bitmap, graphics::pf8bit, rmFrequentColours));
  // Grey covers 28 of the 30 pixels and so leads the table. RgbQuad lists blue first, so {6, 5, 4}
  // below is the colour Rgb{4, 5, 6}.
  EXPECT_EQ(image.Entry(0), (RgbQuad{90, 90, 90, 0}));
  EXPECT_EQ(image.Entry(1), (RgbQuad{6, 5, 4, 0}));
  EXPECT_EQ(image.Entry(2), (RgbQuad{3, 2, 1, 0}));
  // Entries beyond the colours found are filled with middle grey.
  EXPECT_EQ(image.Entry(3), (RgbQuad{128, 128, 128, 0}));
  // Row 0 is the bottom row, so its colour was met first and got index 1; the top row's colour,
  // equally rare, got 2.
  EXPECT_EQ(image.IndexAt(5, 0), 1);
  EXPECT_EQ(image.IndexAt(0, 4), 2);
}

// `entry` is the table colour expected for a picture painted in `colour` alone.
struct OneColourCase {
  Rgb colour;
  Rgb entry;
};

class BoxSplitOneColour : public ::testing::TestWithParam<OneColourCase> {};

TEST_P(BoxSplitOneColour, GivesOneBox) {
  auto bitmap = MakeBitmap(6, 5, graphics::pf24bit, [](int, int) { return GetParam().colour; });
  const IndexedImage image(*ReduceBitmapColours(*bitmap, graphics::pf8bit, rmBoxSplit));
  EXPECT_EQ(image.ClrImportant(), 1u);
  EXPECT_EQ(RgbOf(image.Entry(0)), GetParam().entry);
  // The box split leaves its unused entries zero, unlike the grey filler of the frequent-colour
  // method.
  for (int i = 1; i < 256; ++i) EXPECT_EQ(image.Entry(i), RgbQuad{}) << i;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(image.IndexAt(x, y), 0);
}

// Pure red gives 15 in green and blue, as those channels lie in their lowest range but the box as
// a whole is not dark. 16 is the first value of the second range and gives 31.
INSTANTIATE_TEST_SUITE_P(Colours, BoxSplitOneColour,
                         ::testing::Values(OneColourCase{{255, 255, 255}, {255, 255, 255}},
                                           OneColourCase{{0, 0, 0}, {0, 0, 0}},
                                           OneColourCase{{255, 0, 0}, {255, 15, 15}},
                                           OneColourCase{{16, 16, 16}, {31, 31, 31}}));

// --- paths by format and target ------------------------------------------------------

std::vector<std::uint8_t> OwnSerialisation(const TBitmap& bitmap) {
  // The bitmap's own BMP output serves as the measure for the paths that hand a bitmap back
  // unreduced, and for the check that a reduction leaves its source unchanged.
  graphics::TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return stream.Vector();
}

// Entry i has red i, green i / 2 and blue 255 - i, so the table is no grey ramp and a conversion
// to greys must change the result. The largest index used is 37 * 5 + 11 * 4 = 229, inside the
// table.
std::unique_ptr<TBitmap> EightBitBitmap() {
  auto bitmap = std::make_unique<TBitmap>(6, 5, graphics::pf8bit);
  std::vector<RgbQuad> palette(256);
  for (std::size_t i = 0; i < 256; ++i) {
    palette[i] = RgbQuad{static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2),
                         static_cast<std::uint8_t>(i), 0};
  }
  bitmap->SetPaletteEntries(palette);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) bitmap->SetPixelIndex(x, y, static_cast<std::uint8_t>(37 * x + 11 * y));
  return bitmap;
}

// A bitmap that already has 8 bits per pixel needs no reduction, so its own table and indices come
// back byte for byte.
TEST(ReductionPaths, EightBitBitmapComesBackAsItsOwnSerialisation) {
  auto bitmap = EightBitBitmap();
  EXPECT_EQ(ReduceBitmapColours(*bitmap, graphics::pf8bit, rmFrequentColours)->Vector(),
            OwnSerialisation(*bitmap));
  EXPECT_EQ(ReduceBitmapColours(*bitmap, graphics::pf8bit, rmBoxSplit)->Vector(), OwnSerialisation(*bitmap));
}

// Greys are the exception to the shortcut above, since an 8-bit picture may still hold colours.
TEST(ReductionPaths, EightBitBitmapIsStillConvertedToGreys) {
  auto bitmap = EightBitBitmap();
  const IndexedImage image(*ReduceBitmapColours(*bitmap, graphics::pf8bit, rmGreyLevels));
  EXPECT_NE(image.bytes, OwnSerialisation(*bitmap));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      // 4 - y turns the stored row into a row counted from the top of the 5-row bitmap.
      const graphics::TColor c = bitmap->GetPixel(x, 4 - y);
      const int grey = (77 * graphics::RedOf(c) + 150 * graphics::GreenOf(c) + 29 * graphics::BlueOf(c)) >> 8;
      // The grey table is a ramp in which entry n is grey n, so the index is the grey value
      // itself.
      EXPECT_EQ(image.IndexAt(x, y), grey) << x << "," << y;
    }
  }
  EXPECT_EQ(image.Entry(200), (RgbQuad{200, 200, 200, 0}));
}

// Equal formats are settled before the target is judged: a 32-bit bitmap may ask for 32 bits here,
// while the same target for a 24-bit bitmap ends in the notice and an EAbort.
TEST(ReductionPaths, SameFormatAsTheTargetIsNotConverted) {
  auto bitmap = MakeBitmap(6, 5, graphics::pf24bit, Varied);
  EXPECT_EQ(ReduceBitmapColours(*bitmap, graphics::pf24bit, rmFrequentColours)->Vector(),
            OwnSerialisation(*bitmap));
  auto wide = MakeBitmap(6, 5, graphics::pf32bit, Varied);
  EXPECT_EQ(ReduceBitmapColours(*wide, graphics::pf32bit, rmBoxSplit)->Vector(), OwnSerialisation(*wide));
}

// The method plays no part at 24 bits: even with rmGreyLevels the colours come back unchanged.
// There is no table, so the rows start at 14 + 40 = 54.
TEST(ReductionPaths, TwentyFourBitTargetIsTheReadOut) {
  auto device = MakeBitmap(5, 3, graphics::pfDevice, Varied);
  for (TReductionMethod method : {rmFrequentColours, rmGreyLevels}) {
    auto stream = ReduceBitmapColours(*device, graphics::pf24bit, method);
    EXPECT_EQ(stream->Position(), 0u);
    const IndexedImage image(*stream);
    ASSERT_EQ(image.bytes.size(), 54u + 16 * 3) << int{method};
    EXPECT_EQ(image.U32(2), 54u + 16 * 3);
    EXPECT_EQ(image.U32(10), 54u);
    EXPECT_EQ(image.U16(28), 24);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        // 5 pixels take 15 bytes, padded to 16 a row. The bytes of a pixel are blue, green, red,
        // hence the reversed order in the comparison.
        const std::uint8_t* p = image.bytes.data() + 54 + 16 * y + 3 * x;
        EXPECT_EQ((Rgb{p[2], p[1], p[0]}), Varied(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(ReductionPaths, OneAndFourBitTargetsAreTheReadOut) {
  auto bitmap = MakeBitmap(5, 3, graphics::pfDevice, [](int x, int) {
    return x % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  });
  const IndexedImage one(*ReduceBitmapColours(*bitmap, graphics::pf1bit, rmFrequentColours));
  // 14 bytes of file header, then the info header with 2 table entries (48) and three 4-byte rows;
  // the rows therefore start at 62.
  ASSERT_EQ(one.bytes.size(), 14u + 48 + 4 * 3);
  EXPECT_EQ(one.U32(2), one.bytes.size());
  EXPECT_EQ(one.U32(10), 62u);
  EXPECT_EQ(one.U16(28), 1);
  EXPECT_EQ(one.bytes[62], 0x50);  // 0 1 0 1 0, most significant bit first

  // With 16 table entries the header takes 104 bytes, so the rows start at 118.
  const IndexedImage four(*ReduceBitmapColours(*bitmap, graphics::pf4bit, rmGreyLevels));
  ASSERT_EQ(four.bytes.size(), 14u + 104 + 4 * 3);
  EXPECT_EQ(four.U32(10), 118u);
  EXPECT_EQ(four.U16(28), 4);
}

// `bits` is the depth expected in the file that results from asking for `colours`.
struct CountCase {
  int colours;
  int bits;
};

class ReduceToCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(ReduceToCount, ChoosesTheTargetByCount) {
  auto bitmap = MakeBitmap(6, 5, graphics::pfDevice, Varied);
  const IndexedImage image(*ReduceBitmapToCount(*bitmap, GetParam().colours));
  EXPECT_EQ(image.U16(28), GetParam().bits);
}

// The cases stand on both sides of each limit: up to 2 colours give 1 bit, up to 16 give 4, up to
// 256 give 8 and more give 24. Zero and negative counts fall into the first group.
INSTANTIATE_TEST_SUITE_P(Counts, ReduceToCount,
                         ::testing::Values(CountCase{-5, 1}, CountCase{0, 1}, CountCase{2, 1},
                                           CountCase{3, 4}, CountCase{16, 4}, CountCase{17, 8},
                                           CountCase{64, 8}, CountCase{256, 8}, CountCase{257, 24}));

TEST(ReduceToCountColours, SixtyFourAsksForTheWholeTable) {
  // 100 colours, all kept: the frequent-colour method is asked for 256.
  auto bitmap = MakeBitmap(10, 10, graphics::pfDevice, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 25), static_cast<std::uint8_t>(y * 25), 7};
  });
  const IndexedImage image(*ReduceBitmapToCount(*bitmap, 64));
  // The distinct indices show that no two colours were merged, as they would be if the table were
  // cut to 64 entries.
  std::set<std::uint8_t> indices;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(image.ColourAtPixel(x, y),
                (Rgb{static_cast<std::uint8_t>(x * 25), static_cast<std::uint8_t>(y * 25), 7}));
      indices.insert(image.IndexAt(x, y));
    }
  }
  EXPECT_EQ(indices.size(), 100u);
  // The 100 colours take entries 0 to 99, so the filler starts here.
  EXPECT_EQ(image.Entry(100), (RgbQuad{128, 128, 128, 0}));
}

// Compares the serialised bitmap before and after all methods, so a change to its header or pixels
// would show.
TEST(ReductionPaths, TheBitmapIsOnlyRead) {
  auto bitmap = MakeBitmap(6, 5, graphics::pf24bit, Varied);
  const std::vector<std::uint8_t> before = OwnSerialisation(*bitmap);
  for (TReductionMethod method : kAllMethods) ReduceBitmapColours(*bitmap, graphics::pf8bit, method);
  EXPECT_EQ(OwnSerialisation(*bitmap), before);
}

// --- errors ---------------------------------------------------------------------

template <typename E>
std::string MessageOf(const std::function<void()>& action) {
  // Only exceptions of type E are caught; another type passes through and fails the test. When
  // nothing is thrown the marker text comes back, which matches no expected message.
  try {
    action();
  } catch (const E& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

TEST(ReductionErrors, EmptyBitmapIsNotValid) {
  TBitmap empty;
  // pf15bit is an unsupported target, yet the empty bitmap is reported first, without the notice
  // or the EAbort.
  for (TPixelFormat target : {graphics::pf1bit, graphics::pf8bit, graphics::pf24bit, graphics::pf15bit}) {
    EXPECT_EQ(
        MessageOf<graphics::EInvalidGraphic>([&] { ReduceBitmapColours(empty, target, rmFrequentColours); }),
        "Bitmap image is not valid");
  }
  // A width without rows counts as empty too, and a null bitmap handle gives the same message.
  TBitmap noRows(5, 0, graphics::pf24bit);
  EXPECT_EQ(MessageOf<graphics::EInvalidGraphic>([&] { ReduceBitmapToCount(noRows, 256); }),
            "Bitmap image is not valid");
  EXPECT_EQ(MessageOf<graphics::EInvalidGraphic>([] { CaptureDibImage(nullptr, nullptr, graphics::pf8bit); }),
            "Bitmap image is not valid");
  EXPECT_EQ(MessageOf<graphics::EInvalidGraphic>([] { DescribeBitmapAs(nullptr, graphics::pf8bit); }),
            "Bitmap image is not valid");
}

TEST(ReductionErrors, FailedReadOutIsAnErrorNotABlackPicture) {
  auto bitmap = MakeBitmap(6, 5, graphics::pfDevice, Varied);
  for (TPixelFormat target : {graphics::pf8bit, graphics::pf1bit, graphics::pf4bit, graphics::pf24bit}) {
    // The failure is set again for each target, as it is meant for the next read only. A read that
    // failed unnoticed would leave zeros for pixels and give a black picture.
    graphics::detail::FailNextDibReadForTesting();
    EXPECT_EQ(MessageOf<graphics::EInvalidGraphicOperation>(
                  [&] { ReduceBitmapColours(*bitmap, target, rmFrequentColours); }),
              kEncodingErrorMessage)
        << int{target};
  }
  // The failure does not stick.
  EXPECT_EQ(ReduceBitmapColours(*bitmap, graphics::pf8bit, rmFrequentColours)->Size(), 1078u + 40);
}

class ReductionNotice : public NoticeCounter {};

TEST_F(ReductionNotice, UnsupportedTargetsGiveTheNoticeThenTheSilentAbort) {
  auto bitmap = MakeBitmap(6, 5, graphics::pf24bit, Varied);
  for (TPixelFormat target :
       {graphics::pfDevice, graphics::pf15bit, graphics::pf16bit, graphics::pf32bit, graphics::pfCustom}) {
    // Reset for each target, so that 1 means exactly one notice for this call.
    notices_ = 0;
    EXPECT_THROW(ReduceBitmapColours(*bitmap, target, rmFrequentColours), graphics::EAbort) << int{target};
    EXPECT_EQ(notices_, 1) << int{target};
  }
  notices_ = 0;
  // A value outside the six methods ends the same way as an unsupported target, even though the
  // target itself is fine.
  EXPECT_THROW(ReduceBitmapColours(*bitmap, graphics::pf8bit, static_cast<TReductionMethod>(6)),
               graphics::EAbort);
  EXPECT_EQ(notices_, 1);
}

// A reduction's table, then its indices row by row in storage order.
using Reduction = std::vector<std::uint8_t>;

// Appends each entry in the order it has in a BMP file, so that two tables can be compared as
// plain bytes.
Reduction Entries(const Table& table) {
  Reduction bytes;
  for (const RgbQuad& q : table) bytes.insert(bytes.end(), {q.blue, q.green, q.red, q.reserved});
  return bytes;
}

// What a method's own function makes of the pixels of `colourAt`.
Reduction OwnReduction(TReductionMethod method, int width, int height, const ColourAt& colourAt) {
  // The method's function works on this area, and the indices are read back from the same area
  // after the call, so the order of the two steps matters.
  PixelArea area(width, height, colourAt);
  Table table{};
  switch (method) {
    // Only the frequent-colour and box-split methods take a table size; the other four have a
    // fixed one. The 256 matches what an 8-bit target asks for.
    case rmFrequentColours: detail::ReduceFrequentColours(width, height, area.Pixels(), table, 256); break;
    case rmBoxSplit: detail::ReduceBoxSplit(width, height, area.Pixels(), table, 256); break;
    case rmFixed7x8x4: detail::ReduceFixed7x8x4(width, height, area.Pixels(), table); break;
    case rmFixed6x6x6: detail::ReduceFixed6x6x6(width, height, area.Pixels(), table); break;
    case rmChannelPattern: detail::ReduceChannelPattern(width, height, area.Pixels(), table); break;
    case rmGreyLevels: detail::ReduceGreyLevels(width, height, area.Pixels(), table); break;
  }
  Reduction bytes = Entries(table);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bytes.push_back(area.IndexAt(x, y));
  }
  return bytes;
}

// The same of a BMP file image that ReduceBitmapColours hands back.
Reduction ReductionIn(const IndexedImage& image) {
  // Table first, then indices by stored row: the same layout as OwnReduction, which lets the two
  // be compared directly.
  Table table{};
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = image.Entry(i);
  Reduction bytes = Entries(table);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) bytes.push_back(image.IndexAt(x, y));
  }
  return bytes;
}

TEST_F(ReductionNotice, EveryMethodGivesWhatItsOwnFunctionMakes) {
  auto bitmap = MakeBitmap(6, 5, graphics::pfDevice, Varied);
  // A set keeps equal outputs once, so its size counts the methods that really differ.
  std::set<Reduction> outputs;
  for (TReductionMethod method : kAllMethods) {
    const Reduction reduction =
        ReductionIn(IndexedImage(*ReduceBitmapColours(*bitmap, graphics::pf8bit, method)));
    EXPECT_EQ(reduction, OwnReduction(method, 6, 5, Varied)) << int{method};
    outputs.insert(reduction);
  }
  // Each method differs from every other one on this picture, so none can
  // stand in for another.
  EXPECT_EQ(outputs.size(), std::size(kAllMethods));
  // No method in the list may fall through to the "not implemented" notice.
  EXPECT_EQ(notices_, 0);
}

// Puts the standard reduction back however a test ends.
class StandardReductionSetting : public ::testing::Test {
 protected:
  // The setting is shared by the whole program, and tests such as the 64-colour one rely on its
  // starting value. GoogleTest runs TearDown after a failed assertion too.
  void TearDown() override { StandardReduction = saved_; }

 private:
  // Read when the fixture is built, before the test body can change the setting.
  TReductionMethod saved_ = StandardReduction;
};

TEST_F(StandardReductionSetting, DecidesTheReductionByColourCount) {
  auto bitmap = MakeBitmap(6, 5, graphics::pfDevice, Varied);
  // 256 colours lead to the 8-bit target, where the setting chooses the method; byMethod names its
  // method and so does not depend on the setting.
  auto byCount = [&] { return ReductionIn(IndexedImage(*ReduceBitmapToCount(*bitmap, 256))); };
  auto byMethod = [&](TReductionMethod method) {
    return ReductionIn(IndexedImage(*ReduceBitmapColours(*bitmap, graphics::pf8bit, method)));
  };
  // Until it is set: the most frequent colours.
  EXPECT_EQ(byCount(), byMethod(rmFrequentColours));
  for (TReductionMethod method : kAllMethods) {
    // Set before byCount() runs, since the setting is looked up at each call.
    StandardReduction = method;
    EXPECT_EQ(byCount(), byMethod(method)) << int{method};
  }
}

}  // namespace
}  // namespace telso::gif::test
