// A bitmap over the rows of a BMP file image where they lie reads, writes
// out and shares like a bitmap loaded from the same bytes.
#include "core/graphics/Bitmap.h"
#include "core/graphics/Exceptions.h"
#include "core/graphics/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace telso::graphics {
namespace {

// The BMP file image of a 6 x 5 bitmap of the format, with a distinct
// colour in every pixel (as far as the format holds them).
std::vector<std::uint8_t> FileOf(TPixelFormat format) {
  TBitmap source(6, 5, format);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      source.SetPixel(x, y,
                      RGB(static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(50 * y),
                          static_cast<std::uint8_t>(7 * x * y)));
    }
  }
  TMemoryStream stream;
  source.SaveToStream(stream);
  return stream.Vector();
}

class StoredRows : public ::testing::TestWithParam<TPixelFormat> {};

TEST_P(StoredRows, ReadWriteAndShareLikeALoadedBitmap) {
  std::vector<std::uint8_t> file = FileOf(GetParam());
  TMemoryStream stream;
  stream.Write(file);
  stream.SetPosition(0);
  TBitmap loaded;
  loaded.LoadFromStream(stream);

  auto memory = std::make_shared<std::vector<std::uint8_t>>(file);
  const BmpLayout layout = ParseBmpLayout(*memory, memory->size());
  ASSERT_TRUE(layout.bottomUp);
  const std::span<std::uint8_t> rows(memory->data() + layout.rowsAt, layout.end - layout.rowsAt);
  auto over = TBitmap::OverStoredRows(layout, rows, memory);

  ASSERT_EQ(over->Width(), 6);
  ASSERT_EQ(over->Height(), 5);
  EXPECT_EQ(over->PixelFormat(), loaded.PixelFormat());
  EXPECT_EQ(over->StoredRows().data(), rows.data());
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(over->GetPixel(x, y), loaded.GetPixel(x, y)) << x << "," << y;
  }
  TMemoryStream written;
  over->SaveToStream(written);
  EXPECT_EQ(written.Vector(), file);

  // A sharer that changes gets its own rows; the stored ones stay.
  TBitmap sharer;
  sharer.Assign(over.get());
  sharer.SetPixel(0, 0, clWhite);
  EXPECT_TRUE(sharer.StoredRows().empty());
  EXPECT_EQ(*memory, file);
  EXPECT_EQ(over->GetPixel(0, 0), loaded.GetPixel(0, 0));
  EXPECT_EQ(sharer.GetPixel(1, 4), loaded.GetPixel(1, 4));

  // Alone, the bitmap changes its stored rows: the top row is the last one stored.
  over->SetPixel(5, 0, clWhite);
  EXPECT_NE(
      std::vector<std::uint8_t>(memory->end() - static_cast<std::ptrdiff_t>(layout.stride), memory->end()),
      std::vector<std::uint8_t>(file.end() - static_cast<std::ptrdiff_t>(layout.stride), file.end()));
}

INSTANTIATE_TEST_SUITE_P(Formats, StoredRows,
                         ::testing::Values(pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit));

TEST(BmpLayout, NeedsTheHeadersAndTableInTheBytesGivenAndTheRowsInTheLength) {
  const std::vector<std::uint8_t> file = FileOf(pf8bit);
  const BmpLayout whole = ParseBmpLayout(file, file.size());
  EXPECT_EQ(whole.rowsAt, 1078u);
  EXPECT_EQ(whole.stride, 8u);
  EXPECT_EQ(whole.end, file.size());
  EXPECT_EQ(whole.palette.size(), 256u);
  // Only the head at hand, the rows said to follow: enough to lay it out.
  const std::span<const std::uint8_t> head(file.data(), 1078);
  EXPECT_EQ(ParseBmpLayout(head, file.size()).end, file.size());
  // A table cut off, or rows beyond the length, is not a picture.
  EXPECT_THROW(ParseBmpLayout(std::span<const std::uint8_t>(file.data(), 1000), file.size()),
               EInvalidGraphic);
  EXPECT_THROW(ParseBmpLayout(head, file.size() - 1), EInvalidGraphic);
}

}  // namespace
}  // namespace telso::graphics
