/*
 * Reads a platform bitmap out at a chosen depth and delivers it as a BMP image, reducing colours
 * itself only for 8-bit results. DescribeBitmapAs fixes the geometry; MeasureDibFor and
 * ReadDibBits both derive from it, so the block CaptureDibImage allocates matches what is read
 * into it. For 8 bits the capture is made at 24 bits, ReduceRowsTo8Bits shrinks the rows inside
 * that same block, and the new head is built separately to go in front of them. The notice and
 * StandardReduction are process-wide state that later calls share.
 */
#include "core/gif/ColourReduction.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "core/gif/GifMessages.h"
#include "core/graphics/Exceptions.h"

namespace telso::gif {

TReductionMethod StandardReduction = rmFrequentColours;

namespace {

using graphics::BitmapInfoHeader;
using graphics::HBITMAP;
using graphics::HPALETTE;
using graphics::RgbQuad;
using graphics::TPixelFormat;

// Offsets in a BMP file image.
constexpr std::size_t kInfoHeaderOffset = graphics::kFileHeaderSize;                       // 14
constexpr std::size_t kColourTableOffset = kInfoHeaderOffset + graphics::kInfoHeaderSize;  // 54
constexpr std::size_t kBitCountOffset = kInfoHeaderOffset + 14;                            // biBitCount
// Header block of an 8-bit result: file header, info header, 256 entries.
constexpr std::size_t kIndexedHeaderBlock = kColourTableOffset + 256 * 4;  // 1078
// The boxes the box split is asked for, and the colours of the 8-bit target.
constexpr int kWantedColours = 256;
// The object query is asked for a whole section record; a device-independent
// section fills at least the plain record and its own info header's first fields.
constexpr int kSectionMinimumFill = 64;

// A function-local static is built on first use, so a notice can be set even while other globals
// are still being initialised.
NotImplementedNotice& Notice() {
  static NotImplementedNotice notice;
  return notice;
}

[[noreturn]] void NotImplemented() {
  // Calling an empty std::function would throw bad_function_call in place of EAbort, hence the
  // test.
  if (Notice()) Notice()();
  throw graphics::EAbort();
}

// Zero stands for a target with no depth of its own here: DescribeBitmapAs then falls back to the
// bitmap's depth, while ReduceBitmapColours refuses the target.
int BitCountOfTarget(TPixelFormat target) {
  switch (target) {
    case graphics::pf1bit: return 1;
    case graphics::pf4bit: return 4;
    case graphics::pf8bit: return 8;
    case graphics::pf24bit: return 24;
    default: return 0;
  }
}

std::unique_ptr<graphics::TMemoryStream> StreamOf(const std::vector<std::uint8_t>& block) {
  auto stream = std::make_unique<graphics::TMemoryStream>();
  stream->Write(block.data(), block.size());
  stream->SetPosition(0);
  return stream;
}

}  // namespace

void SetNotImplementedNotice(NotImplementedNotice notice) { Notice() = std::move(notice); }

int PaletteSizeOf(TPixelFormat format) {
  switch (format) {
    case graphics::pf1bit: return 2;
    case graphics::pf4bit: return 16;
    case graphics::pf8bit: return 256;
    default: return 0;
  }
}

BitmapInfoHeader DescribeBitmapAs(HBITMAP handle, TPixelFormat target) {
  graphics::DibSectionRecord section;
  const int filled = graphics::GetObjectInfo(handle, graphics::kDibSectionRecordSize, &section);
  if (filled == 0) throw graphics::EInvalidGraphic(graphics::kInvalidBitmapMessage);

  BitmapInfoHeader header;
  // The resolution is taken only when both the byte count and biSize show that the query delivered
  // the section's own header; otherwise the header's defaults stay.
  if (filled >= kSectionMinimumFill && section.dsBmih.biSize >= graphics::kInfoHeaderSize) {
    header.biXPelsPerMeter = section.dsBmih.biXPelsPerMeter;
    header.biYPelsPerMeter = section.dsBmih.biYPelsPerMeter;
  }
  const graphics::BitmapRecord& bm = section.dsBm;
  int bits = BitCountOfTarget(target);
  if (bits == 0) bits = bm.bmPlanes * bm.bmBitsPixel;
  // The original platform's sizes are 32-bit; a larger image cannot be held.
  const std::int64_t width = bm.bmWidth;
  const std::int64_t height = std::llabs(bm.bmHeight);
  // Rounds the row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, rounded to 128, so
  // 16 bytes.
  const std::int64_t rowBytes = ((width * bits + 31) & ~std::int64_t{31}) / 8;
  // Worked out in 64 bits so that the test itself does not overflow. Setting aside 1078 bytes, the
  // largest head used here, keeps the whole file length within 32 bits too, and the size product
  // below relies on this check having passed.
  if (width < 0 || width * bits > std::numeric_limits<std::int32_t>::max() - 31 ||
      rowBytes * height >
          std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(kIndexedHeaderBlock)) {
    throw std::bad_alloc();
  }
  header.biSize = graphics::kInfoHeaderSize;
  header.biWidth = bm.bmWidth;
  header.biHeight = static_cast<std::int32_t>(height);
  header.biPlanes = 1;
  header.biBitCount = static_cast<std::uint16_t>(bits);
  header.biCompression = graphics::kBiRgb;
  header.biSizeImage =
      static_cast<std::uint32_t>(AlignedRowBytes(header.biWidth, bits, 32) * header.biHeight);
  header.biClrUsed = 0;
  header.biClrImportant = 0;
  return header;
}

DibMeasure MeasureDibFor(HBITMAP handle, TPixelFormat target) {
  const BitmapInfoHeader header = DescribeBitmapAs(handle, target);
  DibMeasure measure;
  measure.headerLength = graphics::kInfoHeaderSize;
  // The table has two to the power of the depth entries, 4 bytes each: 8 bits give 4 << 8 = 1024,
  // so 1064 with the info header.
  if (header.biBitCount <= 8) measure.headerLength += 4 << header.biBitCount;
  measure.imageLength = static_cast<std::int32_t>(header.biSizeImage);
  return measure;
}

bool ReadDibBits(HBITMAP handle, HPALETTE palette, BitmapInfoHeader& header, RgbQuad* colourTable,
                 std::uint8_t* bits, TPixelFormat target) {
  header = DescribeBitmapAs(handle, target);
  // Our screen is a true-colour surface: the palette is handed on for the
  // call's shape and changes no value read.
  return graphics::ReadDibBits(handle, palette, header, colourTable, bits);
}

std::vector<std::uint8_t> CaptureDibImage(HBITMAP handle, HPALETTE palette, TPixelFormat target) {
  if (handle == nullptr) throw graphics::EInvalidGraphic(graphics::kInvalidBitmapMessage);
  const DibMeasure measure = MeasureDibFor(handle, target);
  const auto headerLength = static_cast<std::size_t>(measure.headerLength);
  const std::size_t length =
      graphics::kFileHeaderSize + headerLength + static_cast<std::size_t>(measure.imageLength);
  std::vector<std::uint8_t> block(length, 0);

  BitmapInfoHeader header;
  std::array<RgbQuad, 256> table{};
  if (!ReadDibBits(handle, palette, header, table.data(),
                   block.data() + graphics::kFileHeaderSize + headerLength, target)) {
    // Zero bytes left in place would pass on as a black picture.
    throw graphics::EInvalidGraphicOperation(kEncodingErrorMessage);
  }
  const std::size_t entries = (headerLength - graphics::kInfoHeaderSize) / 4;
  // The head goes in last because the read-out is what fills header and table. At 24 bits entries
  // is 0, so no table is written and the rows start at 54.
  graphics::SerializeBmpHead(static_cast<std::uint32_t>(length),
                             static_cast<std::uint32_t>(graphics::kFileHeaderSize + headerLength), header,
                             std::span<const RgbQuad>(table).first(entries), block.data());
  return block;
}

std::unique_ptr<graphics::TMemoryStream> ReduceBitmapColours(const graphics::TBitmap& bitmap,
                                                             TPixelFormat target, TReductionMethod method) {
  HBITMAP handle = bitmap.Handle();
  if (handle == nullptr) throw graphics::EInvalidGraphic(graphics::kInvalidBitmapMessage);

  // An 8-bit bitmap still needs its colours turned to grey, hence the exception. The test precedes
  // the depth check, so a bitmap already in an otherwise unsupported format is serialised, not
  // refused.
  if (bitmap.PixelFormat() == target && method != rmGreyLevels) {
    auto stream = std::make_unique<graphics::TMemoryStream>();
    bitmap.SaveToStream(*stream);
    stream->SetPosition(0);
    return stream;
  }
  if (BitCountOfTarget(target) == 0) NotImplemented();

  if (target == graphics::pf1bit || target == graphics::pf4bit) {
    return StreamOf(CaptureDibImage(handle, bitmap.Palette(), target));
  }

  if (target == graphics::pf24bit) {
    std::vector<std::uint8_t> source = CaptureDibImage(handle, bitmap.Palette(), graphics::pf24bit);
    if (graphics::ReadLE16(source.data() + kBitCountOffset) != 24) NotImplemented();
    return StreamOf(source);
  }
  const ReducedBitmap reduced = ReduceBitmapTo8Bits(bitmap, method);
  const std::vector<std::uint8_t> fileHead = reduced.head.FileHead();
  auto stream = std::make_unique<graphics::TMemoryStream>();
  stream->Write(fileHead.data(), fileHead.size());
  // Only the first biSizeImage bytes of the pixel area are copied; what follows them in the block
  // is left over from the 24-bit rows.
  stream->Write(reduced.rows);
  stream->SetPosition(0);
  return stream;
}

ReducedBitmap ReduceBitmapTo8Bits(const graphics::TBitmap& bitmap, TReductionMethod method) {
  HBITMAP handle = bitmap.Handle();
  if (handle == nullptr) throw graphics::EInvalidGraphic(graphics::kInvalidBitmapMessage);
  ReducedBitmap reduced;
  reduced.block = CaptureDibImage(handle, bitmap.Palette(), graphics::pf24bit);
  std::vector<std::uint8_t>& source = reduced.block;
  // The methods step through the rows three bytes at a time, so another depth must stop here.
  if (graphics::ReadLE16(source.data() + kBitCountOffset) != 24) NotImplemented();
  const BitmapInfoHeader sourceHeader = graphics::ParseInfoHeader(source.data() + kInfoHeaderOffset);
  reduced.head = ReduceRowsTo8Bits(
      sourceHeader,
      std::span<std::uint8_t>(source.data() + kColourTableOffset, source.size() - kColourTableOffset),
      method);
  // The view points into reduced.block. Returning or moving the struct keeps the vector's buffer
  // and so the view; a copy's view would still refer to the block it was copied from. biSizeImage
  // is known only after the reduction, so this step comes second.
  reduced.rows =
      std::span<const std::uint8_t>(source.data() + kColourTableOffset, reduced.head.header.biSizeImage);
  return reduced;
}

std::vector<std::uint8_t> IndexedImageHead::FileHead() const {
  std::vector<std::uint8_t> block(kIndexedHeaderBlock, 0);
  // The file size counts the rows although they are not in this block, so the caller has to write
  // them directly after it.
  graphics::SerializeBmpHead(static_cast<std::uint32_t>(kIndexedHeaderBlock + header.biSizeImage),
                             static_cast<std::uint32_t>(kIndexedHeaderBlock), header, table, block.data());
  return block;
}

// The tests run left to right: width * 24 must be in range before it is narrowed to 32 bits for
// PaddedRowBytes. The limit is set by the 24-bit source, which is larger than the result. Zero
// sizes are refused here, although DescribeBitmapAs accepts them.
void CheckReductionSize(std::int64_t width, std::int64_t height) {
  // The original platform's sizes are 32-bit; a larger image cannot be held.
  if (width <= 0 || height <= 0 || width * 24 > std::numeric_limits<std::int32_t>::max() - 31 ||
      static_cast<std::int64_t>(PaddedRowBytes(static_cast<std::int32_t>(width * 24))) * height >
          std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(kIndexedHeaderBlock)) {
    throw std::bad_alloc();
  }
}

IndexedImageHead ReduceRowsTo8Bits(const BitmapInfoHeader& source, std::span<std::uint8_t> rows,
                                   TReductionMethod method) {
  const std::int64_t height = std::llabs(source.biHeight);
  // Has to precede the 32-bit arithmetic below and the methods' own width * 24.
  CheckReductionSize(source.biWidth, height);
  IndexedImageHead head;
  BitmapInfoHeader& header = head.header;
  header.biSize = graphics::kInfoHeaderSize;
  header.biWidth = source.biWidth;
  header.biHeight = static_cast<std::int32_t>(height);
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = graphics::kBiRgb;
  header.biSizeImage = static_cast<std::uint32_t>(AlignedRowBytes(header.biWidth, 8, 32) * header.biHeight);
  header.biXPelsPerMeter = source.biXPelsPerMeter;
  header.biYPelsPerMeter = source.biYPelsPerMeter;
  header.biClrUsed = 0;
  header.biClrImportant = 0;

  auto& table = head.table;
  const int w = header.biWidth;
  const int h = header.biHeight;
  // The chosen method fills the table and overwrites the rows with indices; biClrImportant stays 0
  // unless its case sets it.
  switch (method) {
    case rmFrequentColours:
      detail::ReduceFrequentColours(w, h, rows, table, PaletteSizeOf(graphics::pf8bit));
      break;
    case rmGreyLevels: detail::ReduceGreyLevels(w, h, rows, table); break;
    case rmBoxSplit:
      header.biClrImportant =
          static_cast<std::uint32_t>(detail::ReduceBoxSplit(w, h, rows, table, kWantedColours));
      break;
    case rmFixed7x8x4:
      detail::ReduceFixed7x8x4(w, h, rows, table);
      header.biClrImportant = detail::kFixed7x8x4Colours;
      break;
    case rmFixed6x6x6:
      detail::ReduceFixed6x6x6(w, h, rows, table);
      header.biClrImportant = detail::kFixed6x6x6Colours;
      break;
    case rmChannelPattern: detail::ReduceChannelPattern(w, h, rows, table); break;
    // Reached when a value outside the enumeration was cast to it; the rows are still untouched.
    default: NotImplemented();
  }
  return head;
}

std::unique_ptr<graphics::TMemoryStream> ReduceBitmapToCount(const graphics::TBitmap& bitmap, int colours) {
  TPixelFormat target = graphics::pf24bit;
  if (colours <= 2) {
    target = graphics::pf1bit;
  } else if (colours <= 16) {
    target = graphics::pf4bit;
  } else if (colours <= 256) {
    target = graphics::pf8bit;
  }
  // StandardReduction is read at each call, so assigning to it takes effect from the next one.
  return ReduceBitmapColours(bitmap, target, StandardReduction);
}

}  // namespace telso::gif
