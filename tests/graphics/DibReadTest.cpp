/*
 * Checks the two ways of looking into a bitmap by its handle: GetObjectInfo, which describes it in
 * a record, and ReadDibBits, which copies its pixels into the caller's buffer at a requested
 * depth. The queries are run on a device bitmap and on sections of each depth, because the amount
 * written differs. The reads cover the byte layout, the colour tables and the refusals.
 */
#include <gtest/gtest.h>

#include "core/graphics/Bitmap.h"

namespace telso::graphics {
namespace {

// Every field marked with a value no query gives, so that a field the query
// wrote and one it left alone can be told apart.
const int kMarkedBits = 77;

DibSectionRecord MarkedRecord() {
  DibSectionRecord ds;
  // The pointer is marked with a real address rather than null, because null is the true answer
  // for a device bitmap.
  ds.dsBm = BitmapRecord{77, 77, 77, 77, 77, 77, &kMarkedBits};
  ds.dsBmih.biSize = 77;
  ds.dsBmih.biWidth = 77;
  ds.dsBmih.biHeight = 77;
  ds.dsBmih.biBitCount = 77;
  ds.dsBmih.biSizeImage = 77;
  ds.dsBmih.biClrUsed = 77;
  ds.dsBitfields[0] = 77;
  ds.dsOffset = 77;
  return ds;
}

TEST(ObjectQuery, DeviceBitmapFillsThePlainRecord) {
  TBitmap b(6, 5);
  DibSectionRecord ds = MarkedRecord();
  // The buffer has room for the full section record, but a device bitmap fills just the plain
  // part. The returned size is how a caller tells the two kinds apart.
  EXPECT_EQ(GetObjectInfo(b.Handle(), kDibSectionRecordSize, &ds), kBitmapRecordSize);
  EXPECT_EQ(ds.dsBm.bmType, 0);
  EXPECT_EQ(ds.dsBm.bmWidth, 6);
  EXPECT_EQ(ds.dsBm.bmHeight, 5);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 6 * 4);
  EXPECT_EQ(ds.dsBm.bmPlanes, 1);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
  EXPECT_EQ(ds.dsBm.bmBits, nullptr);  // no section to point at
  // Only the plain record is written; what follows it keeps its marks.
  EXPECT_EQ(ds.dsBmih.biSize, 77u);
  EXPECT_EQ(ds.dsBmih.biWidth, 77);
  EXPECT_EQ(ds.dsBmih.biBitCount, 77);
  EXPECT_EQ(ds.dsBitfields[0], 77u);
  EXPECT_EQ(ds.dsOffset, 77u);

  // Nothing at all for no bitmap or a buffer smaller than the plain record.
  for (const auto& [handle, size] :
       {std::pair{HBITMAP{}, kDibSectionRecordSize}, std::pair{b.Handle(), 10}}) {
    // The marks are set anew for each case, so that a field written by an earlier query cannot
    // pass for an untouched one.
    ds = MarkedRecord();
    EXPECT_EQ(GetObjectInfo(handle, size, &ds), 0) << size;
    EXPECT_EQ(ds.dsBm.bmWidth, 77) << size;
    EXPECT_EQ(ds.dsBm.bmBits, &kMarkedBits) << size;
  }
}

TEST(ObjectQuery, SectionsFillTheirInfoHeader) {
  const std::vector<std::pair<TPixelFormat, int>> cases = {
      {pf1bit, 1}, {pf4bit, 4}, {pf8bit, 8}, {pf15bit, 16}, {pf16bit, 16}, {pf24bit, 24}, {pf32bit, 32}};
  for (const auto& [format, bits] : cases) {
    TBitmap b(6, 5, format);
    // The two resolutions differ, so that exchanging the horizontal and the vertical one would
    // show.
    b.SetResolution(3780, 2835);
    DibSectionRecord ds;
    // Cleared first, so that the 40 checked below must come from the query and not from the
    // record's initial value.
    ds.dsBmih.biSize = 0;
    ASSERT_EQ(GetObjectInfo(b.Handle(), kDibSectionRecordSize, &ds), kDibSectionRecordSize);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, bits);
    EXPECT_EQ(ds.dsBmih.biSize, 40u);
    EXPECT_EQ(ds.dsBmih.biWidth, 6);
    EXPECT_EQ(ds.dsBmih.biHeight, 5);
    EXPECT_EQ(ds.dsBmih.biBitCount, bits);
    EXPECT_EQ(ds.dsBmih.biXPelsPerMeter, 3780);
    EXPECT_EQ(ds.dsBmih.biYPelsPerMeter, 2835);
    BitmapRecord bm;
    // For a section the buffer size decides: with room for the plain record alone, that part is
    // filled and its size returned.
    EXPECT_EQ(GetObjectInfo(b.Handle(), kBitmapRecordSize, &bm), kBitmapRecordSize);
  }
}

// The positive heights passed here ask for bottom-up rows; fields not set keep the header's
// initial values.
BitmapInfoHeader HeaderFor(int width, int height, int bits) {
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = static_cast<std::uint16_t>(bits);
  return h;
}

TEST(DibRead, TwentyFourBitsExactlyBottomUp) {
  TBitmap b(3, 2, pf32bit);
  b.SetPixel(0, 0, RGB(10, 20, 30));
  b.SetPixel(2, 1, RGB(40, 50, 60));
  // The filling of 0xEE proves that the padding is written too: the three zeros after the pixel
  // 60, 50, 40 cannot be left over. Colours are stored as blue, green, red, and at 24 bits no
  // table is needed, so null is passed for it.
  std::vector<std::uint8_t> bits(2 * 12, 0xEE);
  ASSERT_TRUE(ReadDibBits(b.Handle(), nullptr, HeaderFor(3, 2, 24), nullptr, bits.data()));
  // Stored row 0 is the bottom row; rows are padded from 9 to 12 bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(bits.begin() + 6, bits.begin() + 12),
            (std::vector<std::uint8_t>{60, 50, 40, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(bits.begin() + 12, bits.begin() + 15),
            (std::vector<std::uint8_t>{30, 20, 10}));
}

TEST(DibRead, OneAndFourBitMappings) {
  TBitmap b(3, 1, pf24bit);
  b.SetPixel(0, 0, RGB(255, 255, 255));
  b.SetPixel(1, 0, RGB(128, 128, 128));  // luma 128: white
  b.SetPixel(2, 0, RGB(127, 127, 127));
  std::vector<RgbQuad> table(16);
  // Four bytes are enough for both reads, since three pixels take 3 or 12 bits and either row is
  // padded to 4 bytes.
  std::vector<std::uint8_t> bits(4, 0);
  ASSERT_TRUE(ReadDibBits(b.Handle(), nullptr, HeaderFor(3, 1, 1), table.data(), bits.data()));
  // The leftmost pixel is the highest bit: white, white, black gives 110 and then zeros, 0xC0. At
  // four bits the left pixel of a pair is likewise the high half of the byte.
  EXPECT_EQ(bits[0], 0xC0);
  EXPECT_EQ(table[0], (RgbQuad{0, 0, 0, 0}));
  EXPECT_EQ(table[1], (RgbQuad{255, 255, 255, 0}));
  ASSERT_TRUE(ReadDibBits(b.Handle(), nullptr, HeaderFor(3, 1, 4), table.data(), bits.data()));
  EXPECT_EQ(bits[0], 0xF8);                       // white 15, grey 8
  EXPECT_EQ(bits[1], 0x80);                       // 127 is nearest to 128 grey
  EXPECT_EQ(table[12], (RgbQuad{255, 0, 0, 0}));  // blue
}

TEST(DibRead, SameDepthPaletteBitmapsGiveTheirOwnIndices) {
  TBitmap b(2, 1, pf8bit);
  std::vector<RgbQuad> palette(256, RgbQuad{1, 1, 1, 0});
  // Entry 200 is the one colour that differs, so both the stored index and the returned table can
  // be recognised.
  palette[200] = RgbQuad{9, 8, 7, 0};
  b.SetPaletteEntries(palette);
  b.SetPixelIndex(1, 0, 200);
  std::vector<RgbQuad> table(256);
  std::vector<std::uint8_t> bits(4, 0);
  ASSERT_TRUE(ReadDibBits(b.Handle(), b.Palette(), HeaderFor(2, 1, 8), table.data(), bits.data()));
  EXPECT_EQ(bits[1], 200);
  EXPECT_EQ(table[200], (RgbQuad{9, 8, 7, 0}));
}

TEST(DibRead, FailuresAreReported) {
  TBitmap b(3, 2);
  std::vector<std::uint8_t> bits(64, 0);
  EXPECT_FALSE(ReadDibBits(nullptr, nullptr, HeaderFor(3, 2, 24), nullptr, bits.data()));
  // Refused for a width of 4 against the bitmap's 3, and in the next call for a depth of 16 bits.
  EXPECT_FALSE(ReadDibBits(b.Handle(), nullptr, HeaderFor(4, 2, 24), nullptr, bits.data()));
  EXPECT_FALSE(ReadDibBits(b.Handle(), nullptr, HeaderFor(3, 2, 16), nullptr, bits.data()));
  // The forced failure lasts for one read. The same call succeeds right after it, so nothing stays
  // armed for later tests.
  detail::FailNextDibReadForTesting();
  EXPECT_FALSE(ReadDibBits(b.Handle(), nullptr, HeaderFor(3, 2, 24), nullptr, bits.data()));
  EXPECT_TRUE(ReadDibBits(b.Handle(), nullptr, HeaderFor(3, 2, 24), nullptr, bits.data()));
}

}  // namespace
}  // namespace telso::graphics
