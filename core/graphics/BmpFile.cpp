// The BMP file images of TBitmap (declared in Bitmap.h): writing one
// (SaveToStream), reading one (ParseBmpLayout, LoadFromStream) and a bitmap
// over the rows of one where they lie (OverStoredRows).
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/graphics/Bitmap.h"
#include "core/graphics/BitmapStorage.h"
#include "core/graphics/Exceptions.h"
#include "core/graphics/MemoryStream.h"

namespace telso::graphics {

using detail::IsPaletteFormat;
using detail::MakeImage;
using detail::RowOf;

// Builds the headers and colour data in one zeroed buffer, writes that, then adds the rows
// bottom-up, starting at the stream's current position. The bitmap itself is only read, so data
// shared with other bitmaps stays shared.
void TBitmap::SaveToStream(TMemoryStream& stream) const {
  const TBitmapHandle& img = *image_;
  const bool bitfields = img.format == pf16bit;
  // An 8-bit bitmap has 256 entries, so 1024 table bytes and rows at 14 + 40 + 1024 = 1078. A
  // pf16bit one has 12 mask bytes and rows at 66; a pf24bit one has neither and starts at 54.
  const std::size_t tableBytes = img.palette.entries.size() * 4 + (bitfields ? 12 : 0);
  const std::size_t offBits = kFileHeaderSize + kInfoHeaderSize + tableBytes;
  const std::size_t imageBytes = img.stride * static_cast<std::size_t>(img.height);
  std::vector<std::uint8_t> head(offBits, 0);
  SerializeFileHeader(static_cast<std::uint32_t>(offBits + imageBytes), static_cast<std::uint32_t>(offBits),
                      head.data());
  BitmapInfoHeader h;
  h.biWidth = img.width;
  h.biHeight = img.height;
  h.biBitCount = static_cast<std::uint16_t>(img.bitsPerPixel);
  h.biCompression = bitfields ? kBiBitfields : kBiRgb;
  h.biSizeImage = static_cast<std::uint32_t>(imageBytes);
  h.biXPelsPerMeter = img.xPelsPerMeter;
  h.biYPelsPerMeter = img.yPelsPerMeter;
  SerializeInfoHeader(h, head.data() + kFileHeaderSize);
  std::uint8_t* table = head.data() + kFileHeaderSize + kInfoHeaderSize;
  // Masks and colour table can both start at table because pf16bit has no palette entries, so the
  // call below then writes nothing over the masks.
  if (bitfields) {
    WriteLE32(table, 0xF800);
    WriteLE32(table + 4, 0x07E0);
    WriteLE32(table + 8, 0x001F);
  }
  SerializeColourTable(img.palette.entries, table);
  stream.Write(head.data(), head.size());
  // Stored rows already have file order and padding, so one write is enough; OverStoredRows cut
  // the span to exactly imageBytes.
  if (!img.storedRows.empty()) {
    stream.Write(img.storedRows.data(), imageBytes);
    return;
  }
  for (int y = img.height - 1; y >= 0; --y) stream.Write(RowOf(img, y), img.stride);
}

// Works through the headers in file order, checking each length before the bytes it covers are
// read. Offsets count from the start of the image, not of any stream holding it.
BmpLayout ParseBmpLayout(std::span<const std::uint8_t> head, std::uint64_t available) {
  const auto bad = [] { return EInvalidGraphic(kInvalidBitmapMessage); };
  // head may be just a prefix of the image, so both lengths count: available bounds what the file
  // may claim, head bounds what can be read here.
  if (available < kFileHeaderSize + kInfoHeaderSize || head.size() < kFileHeaderSize + kInfoHeaderSize)
    throw bad();
  const std::uint8_t* base = head.data();
  if (ReadLE16(base) != kBmpSignature) throw bad();
  const std::uint32_t offBits = ReadLE32(base + 10);
  const BitmapInfoHeader h = ParseInfoHeader(base + kFileHeaderSize);
  // Headers longer than 40 bytes are accepted, and their extra fields are skipped through
  // headerEnd. The subtraction cannot wrap after the length check above.
  if (h.biSize < kInfoHeaderSize || h.biSize > available - kFileHeaderSize) throw bad();
  // The smallest 32-bit height is refused because its absolute value does not fit the int that
  // layout.height uses.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<std::int32_t>::min())
    throw bad();
  if (h.biPlanes != 1) throw bad();
  BmpLayout layout;
  switch (h.biBitCount) {
    case 1: layout.format = pf1bit; break;
    case 4: layout.format = pf4bit; break;
    case 8: layout.format = pf8bit; break;
    // Sixteen bits mean 5-5-5 unless the masks below say 5-6-5.
    case 16: layout.format = pf15bit; break;
    case 24: layout.format = pf24bit; break;
    case 32: layout.format = pf32bit; break;
    default: throw bad();
  }
  const std::uint64_t headerEnd = kFileHeaderSize + std::uint64_t{h.biSize};
  std::uint64_t tableEnd = headerEnd;
  if (h.biCompression == kBiBitfields && (h.biBitCount == 16 || h.biBitCount == 32)) {
    // After a 40-byte header the masks are extra data before the rows; a longer header already
    // counts them in biSize.
    if (h.biSize == kInfoHeaderSize) tableEnd += 12;
    if (tableEnd > available || tableEnd > head.size()) throw bad();
    // The masks follow the 40-byte header, also when a longer header holds them.
    if (kFileHeaderSize + kInfoHeaderSize + 12 > std::min<std::uint64_t>(available, head.size())) throw bad();
    const std::uint8_t* masks = base + kFileHeaderSize + kInfoHeaderSize;
    const std::uint32_t r = ReadLE32(masks), g = ReadLE32(masks + 4), b = ReadLE32(masks + 8);
    if (h.biBitCount == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F) {
      layout.format = pf16bit;
    } else if (!((h.biBitCount == 16 && r == 0x7C00 && g == 0x03E0 && b == 0x001F) ||
                 (h.biBitCount == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF))) {
      throw bad();
    }
  } else if (h.biCompression != kBiRgb) {
    throw bad();
  }
  const std::int64_t rows = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
  const std::size_t stride = DibStride(h.biWidth, h.biBitCount);
  const std::size_t maxColours = IsPaletteFormat(layout.format) ? (std::size_t{1} << h.biBitCount) : 0;
  std::size_t colours = 0;
  if (maxColours > 0) {
    // A biClrUsed of 0 stands for the full table, for example 16 entries at 4 bits.
    colours = h.biClrUsed == 0 ? maxColours : h.biClrUsed;
    if (colours > maxColours) throw bad();
    tableEnd += 4 * colours;
  }
  // A gap between table and rows is allowed, but rows starting inside the headers or table are
  // not. Bounding offBits by available also keeps the subtraction below from wrapping.
  if (tableEnd > available || tableEnd > head.size() || offBits < tableEnd || offBits > available)
    throw bad();
  // Three pixels at 24 bits give a 12-byte stride, so two rows at offset 54 need an image of at
  // least 78 bytes.
  if (static_cast<std::uint64_t>(rows) * stride > available - offBits) throw bad();
  if (stride * static_cast<std::uint64_t>(rows) > std::numeric_limits<std::uint32_t>::max()) throw bad();

  layout.width = h.biWidth;
  layout.height = static_cast<int>(rows);
  layout.bottomUp = h.biHeight > 0;
  layout.rowsAt = offBits;
  layout.stride = stride;
  layout.end = offBits + stride * static_cast<std::size_t>(rows);
  // Starting from the default palette gives entries the file leaves out a defined colour: an 8-bit
  // image with biClrUsed 16 replaces entries 0 to 15 and keeps the defaults from 16 on.
  layout.palette = DefaultPalette(layout.format);
  for (std::size_t i = 0; i < colours; ++i) {
    const std::uint8_t* q = base + headerEnd + 4 * i;
    layout.palette[i] = RgbQuad{q[0], q[1], q[2], 0};
  }
  layout.xPelsPerMeter = h.biXPelsPerMeter;
  layout.yPelsPerMeter = h.biYPelsPerMeter;
  return layout;
}

// Parses and copies into new pixel data and swaps it in only at the end, so an exception on the
// way leaves both the bitmap and the stream position as they were. Other bitmaps that shared the
// old data keep it.
void TBitmap::LoadFromStream(TMemoryStream& stream) {
  const std::size_t start = stream.Position();
  if (start > stream.Size()) throw EInvalidGraphic(kInvalidBitmapMessage);
  const std::span<const std::uint8_t> bytes(stream.Memory() + start, stream.Size() - start);
  BmpLayout layout = ParseBmpLayout(bytes, bytes.size());

  auto img = MakeImage(layout.width, layout.height, layout.format);
  img->palette.entries = std::move(layout.palette);
  img->xPelsPerMeter = layout.xPelsPerMeter;
  img->yPelsPerMeter = layout.yPelsPerMeter;
  for (int y = 0; y < layout.height; ++y) {
    // In a bottom-up image of 3 rows, top row 0 comes from stored row 2.
    const int stored = layout.bottomUp ? layout.height - 1 - y : y;
    std::uint8_t* to = RowOf(*img, y);
    std::memcpy(to, bytes.data() + layout.rowsAt + layout.stride * static_cast<std::size_t>(stored),
                layout.stride);
    // The file may hold anything in the fourth byte; clearing it keeps the pf32bit rule that it is
    // 0.
    if (layout.format == pf32bit) {
      for (int x = 0; x < img->width; ++x) to[4 * x + 3] = 0;
    }
  }
  image_ = std::move(img);
  // layout.end is relative to the image, hence start is added. The stream ends up just past the
  // last row, whatever size the file header states.
  stream.SetPosition(start + layout.end);
  Changed();
}

// Wraps the given memory instead of copying it, so pixels stays empty and storedRows carries the
// picture. layout.bottomUp is not consulted: the caller must pass rows that are bottom-up.
std::unique_ptr<TBitmap> TBitmap::OverStoredRows(const BmpLayout& layout, std::span<std::uint8_t> rows,
                                                 std::shared_ptr<void> owner) {
  if (layout.width <= 0 || layout.height <= 0 || layout.format == pfCustom || layout.format == pfDevice ||
      layout.stride != DibStride(layout.width, BitsPerPixelOf(layout.format)) ||
      rows.size() < layout.stride * static_cast<std::size_t>(layout.height)) {
    throw EInvalidGraphic(kInvalidBitmapMessage);
  }
  auto img = std::make_shared<TBitmapHandle>();
  img->width = layout.width;
  img->height = layout.height;
  img->format = layout.format;
  img->bitsPerPixel = BitsPerPixelOf(layout.format);
  img->stride = layout.stride;
  img->palette.entries = IsPaletteFormat(layout.format) ? layout.palette : std::vector<RgbQuad>{};
  // Pads with black or cuts to 2, 16 or 256 entries, so every index a pixel can hold has an entry.
  img->palette.entries.resize(IsPaletteFormat(layout.format) ? std::size_t{1} << img->bitsPerPixel : 0);
  img->xPelsPerMeter = layout.xPelsPerMeter;
  img->yPelsPerMeter = layout.yPelsPerMeter;
  // Bytes beyond the last row are dropped, since SaveToStream and StoredRows hand out this span as
  // the exact image data.
  img->storedRows = rows.first(layout.stride * static_cast<std::size_t>(layout.height));
  img->storedRowsOwner = std::move(owner);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->image_ = std::move(img);
  return bitmap;
}

}  // namespace telso::graphics
