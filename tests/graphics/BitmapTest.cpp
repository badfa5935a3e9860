/*
 * Checks TBitmap from its file form to its canvas: saving and loading in each depth, refusal of
 * damaged files, format changes, shared pixels, resizing and stretched drawing. Picture builds the
 * small image that most of these tests start from. Saved bytes are compared with offsets worked
 * out by hand, while loaded pixels are compared with the bitmap they came from.
 */
#include "core/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/graphics/Exceptions.h"
#include "core/graphics/MemoryStream.h"

namespace telso::graphics {
namespace {

// Makes a 6 x 5 picture whose pixels vary with x and y, so that swapped or shifted rows show.
// Palette formats store the index (x * 7 + y) % colours: at (5, 4) that is 39, which gives 7 with
// 16 colours. The green value 255 - i differs for each entry, so the palette has no duplicates
// even where i * 3 and i * 5 wrap.
std::unique_ptr<TBitmap> Picture(TPixelFormat format) {
  auto b = std::make_unique<TBitmap>(6, 5, format);
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    const int colours = format == pf1bit ? 2 : format == pf4bit ? 16 : 256;
    std::vector<RgbQuad> palette;
    for (int i = 0; i < colours; ++i)
      palette.push_back(RgbQuad{static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i),
                                static_cast<std::uint8_t>(i * 5), 0});
    b->SetPaletteEntries(palette);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) b->SetPixelIndex(x, y, static_cast<std::uint8_t>((x * 7 + y) % colours));
  } else {
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
        b->SetPixel(x, y,
                    RGB(static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50),
                        static_cast<std::uint8_t>(200 - x * y * 8)));
  }
  return b;
}

// The pixel data starts after 14 + 40 header bytes and the colour table or masks: 54 + 2 * 4 = 62
// for one bit, 54 + 256 * 4 = 1078 for eight. pf16bit has three 4-byte masks instead, giving 66;
// pf15bit needs none, because 5-5-5 is what plain 16-bit RGB means.
struct FormatCase {
  TPixelFormat format;
  int bitCount;
  std::uint32_t offBits;
  std::uint32_t compression;
};

TEST(Bitmap, BmpSerialisationByFormat) {
  for (const FormatCase& c : {FormatCase{pf1bit, 1, 62, kBiRgb}, FormatCase{pf4bit, 4, 118, kBiRgb},
                              FormatCase{pf8bit, 8, 1078, kBiRgb}, FormatCase{pf15bit, 16, 54, kBiRgb},
                              FormatCase{pf16bit, 16, 66, kBiBitfields}, FormatCase{pf24bit, 24, 54, kBiRgb},
                              FormatCase{pf32bit, 32, 54, kBiRgb}, FormatCase{pfDevice, 32, 54, kBiRgb}}) {
    auto b = Picture(c.format);
    TMemoryStream s;
    static_cast<const TBitmap&>(*b).SaveToStream(s);
    const std::uint8_t* m = s.Memory();
    // Rows are padded to whole 4-byte units: six 24-bit pixels take 18 bytes and are stored in 20.
    const std::size_t stride = DibStride(6, c.bitCount);
    ASSERT_EQ(s.Size(), c.offBits + 5 * stride) << c.format;
    EXPECT_EQ(ReadLE16(m), kBmpSignature);
    EXPECT_EQ(ReadLE32(m + 2), s.Size());
    EXPECT_EQ(ReadLE32(m + 10), c.offBits);
    const BitmapInfoHeader h = ParseInfoHeader(m + 14);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 6);
    EXPECT_EQ(h.biHeight, 5);
    EXPECT_EQ(h.biBitCount, c.bitCount);
    EXPECT_EQ(h.biCompression, c.compression);
    // Zero stands for a full table, 2, 16 or 256 entries by depth.
    EXPECT_EQ(h.biClrUsed, 0u);
    // The first stored row is the bottom row.
    EXPECT_EQ(0, std::memcmp(m + c.offBits, b->ScanLine(4), stride)) << c.format;

    TBitmap back;
    // Saving left the position at the end and loading reads from the current position, so the
    // stream must be rewound first.
    s.SetPosition(0);
    back.LoadFromStream(s);
    EXPECT_EQ(back.Width(), 6);
    EXPECT_EQ(back.Height(), 5);
    EXPECT_EQ(s.Position(), s.Size());
    // The comparison is with what b itself returns, not with the colours Picture asked for, since
    // 15 and 16 bits cannot hold eight bits for each channel.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(back.GetPixel(x, y), b->GetPixel(x, y)) << c.format;
  }
}

TEST(Bitmap, LoadsTopDownRowsAndShortTables) {
  // A 3 x 2 8-bit top-down image with a 2-entry table.
  std::vector<std::uint8_t> bytes(14 + 40 + 8 + 8, 0);
  SerializeFileHeader(static_cast<std::uint32_t>(bytes.size()), 62, bytes.data());
  BitmapInfoHeader h;
  h.biWidth = 3;
  // A negative height means that the first stored row is the top one. Read bottom-up, pixel (0, 0)
  // would come out blue instead of red.
  h.biHeight = -2;
  h.biBitCount = 8;
  h.biClrUsed = 2;
  SerializeInfoHeader(h, bytes.data() + 14);
  const std::uint8_t table[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
  std::memcpy(bytes.data() + 54, table, 8);
  // Each row is three indices and one padding byte: red, blue, blue on top, then blue, red, red.
  const std::uint8_t rows[8] = {0, 1, 1, 0, 1, 0, 0, 0};
  std::memcpy(bytes.data() + 62, rows, 8);
  TMemoryStream s;
  s.Write(bytes);
  s.SetPosition(0);
  TBitmap b;
  b.LoadFromStream(s);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(b.GetPixel(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(b.GetPixel(0, 1), RGB(0, 0, 255));
  // The two stored entries are widened to the full 256 of an 8-bit bitmap.
  EXPECT_EQ(b.PaletteEntries().size(), 256u);
}

TEST(Bitmap, ShortOrInconsistentFilesAreRefused) {
  TMemoryStream good;
  // The undamaged file has 138 bytes: pixel data from 118 on, five rows of 4 bytes. The colour
  // table lies at 54 to 117, which is why an offset of 60 falls inside it, and 17 colours are one
  // more than four bits can index.
  static_cast<const TBitmap&>(*Picture(pf4bit)).SaveToStream(good);
  const std::vector<std::pair<const char*, std::function<void(std::vector<std::uint8_t>&)>>> cases = {
      {"empty", [](auto& b) { b.clear(); }},
      {"signature", [](auto& b) { b[0] = 'X'; }},
      {"cut rows", [](auto& b) { b.pop_back(); }},
      {"cut header", [](auto& b) { b.resize(40); }},
      {"offset past end", [](auto& b) { WriteLE32(b.data() + 10, 100000); }},
      {"offset in table", [](auto& b) { WriteLE32(b.data() + 10, 60); }},
      {"zero width", [](auto& b) { WriteLE32(b.data() + 18, 0); }},
      {"negative width", [](auto& b) { WriteLE32(b.data() + 18, static_cast<std::uint32_t>(-6)); }},
      {"huge height", [](auto& b) { WriteLE32(b.data() + 22, 0x7FFFFFFF); }},
      {"bit count", [](auto& b) { WriteLE16(b.data() + 28, 3); }},
      {"compressed", [](auto& b) { WriteLE32(b.data() + 30, 2); }},
      {"too many colours", [](auto& b) { WriteLE32(b.data() + 46, 17); }},
      {"header size", [](auto& b) { WriteLE32(b.data() + 14, 12); }},
      // The colour masks follow the 40-byte header even when the header
      // claims 42 bytes; here the file ends before them.
      {"masks past the end",
       [](auto& b) {
         TMemoryStream masked;
         static_cast<const TBitmap&>(*Picture(pf16bit)).SaveToStream(masked);
         b = masked.Vector();
         WriteLE32(b.data() + 14, 42);
         // The file now ends at byte 56, while the masks would take bytes 54 to 65.
         b.resize(14 + 42);
       }},
  };
  for (const auto& [name, damage] : cases) {
    // Each case damages a fresh copy, so that one fault cannot hide another.
    std::vector<std::uint8_t> bytes = good.Vector();
    damage(bytes);
    TMemoryStream s;
    s.Write(bytes);
    s.SetPosition(0);
    // The target already holds a 24-bit picture, and a failed load must leave it alone. The
    // damaged files are 6 wide too, apart from the width cases, so the pixel format is the more
    // telling check.
    auto b = Picture(pf24bit);
    try {
      b->LoadFromStream(s);
      ADD_FAILURE() << name;
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "Bitmap image is not valid") << name;
    }
    EXPECT_EQ(b->Width(), 6) << name;
    EXPECT_EQ(b->PixelFormat(), pf24bit) << name;
  }
}

TEST(Bitmap, PixelFormatsAndConversions) {
  auto b = Picture(pf24bit);
  b->SetPixel(0, 0, RGB(255, 255, 255));
  b->SetPixel(1, 0, RGB(0, 0, 0));
  b->SetPixelFormat(pf1bit);
  EXPECT_TRUE(b->Monochrome());
  EXPECT_EQ(b->GetPixel(0, 0), clWhite);
  EXPECT_EQ(b->GetPixel(1, 0), clBlack);
  b->SetPixelFormat(pf4bit);
  EXPECT_EQ(b->PaletteEntries().size(), 16u);
  EXPECT_EQ(b->GetPixel(0, 0), clWhite);
  EXPECT_THROW(b->SetPixelFormat(pfCustom), EInvalidGraphic);
  EXPECT_EQ(BitsPerPixelOf(pfDevice), 32);
  // Pins the enumerator's number: a format inserted before pfCustom fails here.
  EXPECT_EQ(static_cast<int>(pfCustom), 8);
}

TEST(Bitmap, HandlesAndSharing) {
  TBitmap empty;
  EXPECT_EQ(empty.Handle(), nullptr);
  TBitmap wide(3, 0);
  EXPECT_EQ(wide.Handle(), nullptr);
  auto a = Picture(pf24bit);
  TBitmap b;
  b.Assign(a.get());
  EXPECT_EQ(b.Handle(), a->Handle());  // shared pixels
  // The first write to a shared bitmap gives it pixels of its own, so the handles part and a keeps
  // its colour.
  b.SetPixel(0, 0, RGB(1, 2, 3));
  EXPECT_NE(b.Handle(), a->Handle());
  EXPECT_NE(a->GetPixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(Picture(pf24bit)->Palette(), nullptr);
  EXPECT_NE(Picture(pf8bit)->Palette(), nullptr);
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, SetSizeKeepsWhatFits) {
  auto b = Picture(pf8bit);
  const TColor kept = b->GetPixel(2, 1);
  // (2, 1) is the last pixel that still fits into 3 x 2, and it must survive both the cut and the
  // growth. Pixels gained by growing have index 0.
  b->SetSize(3, 2);
  EXPECT_EQ(b->GetPixel(2, 1), kept);
  b->SetSize(9, 9);
  EXPECT_EQ(b->GetPixel(2, 1), kept);
  EXPECT_EQ(b->GetPixelIndex(8, 8), 0);
}

TEST(Bitmap, CanvasDrawing) {
  TBitmap target(4, 3);
  target.Canvas().SetBrushColor(clFuchsia);
  target.Canvas().FillRect(TRect{0, 0, 4, 3});
  TBitmap source(2, 1, pf24bit);
  source.SetPixel(0, 0, RGB(1, 1, 1));
  source.SetPixel(1, 0, RGB(2, 2, 2));
  // Two source columns are spread over four: column 0 fills x = 0 and 1, column 1 fills x = 2 and
  // 3. Column 1 has the key colour, so the fuchsia stays there, as it does in row 2 below the
  // rectangle.
  target.Canvas().TransparentStretchDraw(TRect{0, 0, 4, 2}, source, RGB(2, 2, 2));
  EXPECT_EQ(target.GetPixel(1, 1), RGB(1, 1, 1));
  EXPECT_EQ(target.GetPixel(2, 0), clFuchsia);  // the key colour is left out
  EXPECT_EQ(target.GetPixel(0, 2), clFuchsia);
  target.Canvas().StretchDraw(TRect{0, 0, 4, 3}, source);
  EXPECT_EQ(target.GetPixel(3, 2), RGB(2, 2, 2));
  TBitmap palette(1, 1, pf1bit);
  // A one-bit canvas can answer only with one of its two colours, while the target's format holds
  // the colour exactly.
  EXPECT_EQ(palette.Canvas().GetNearestColor(RGB(200, 200, 10)), clWhite);
  EXPECT_EQ(target.Canvas().GetNearestColor(RGB(200, 200, 10)), RGB(200, 200, 10));
}

}  // namespace
}  // namespace telso::graphics
