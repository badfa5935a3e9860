// Colour reduction: a platform bitmap of any depth to a palette image of at
// most 256 colours, handed over as a BMP file image in a memory stream
// (file header, info header, colour table, bottom-up rows).
//
// An 8-bit result is laid out as (little-endian, offsets from the start):
//    0  "BM", bfSize = 1078 + biSizeImage, two zero reserved words, bfOffBits 1078
//   14  40-byte info header: width, positive height (rows bottom-up), 1 plane,
//       8 bits, uncompressed, biSizeImage = ((width + 3) & ~3) * height, the
//       resolution of a device-independent section (else 0), biClrUsed 0,
//       biClrImportant: 0, boxes made (rmBoxSplit), 224 (rmFixed7x8x4) or
//       216 (rmFixed6x6x6)
//   54  256 colour-table entries: blue, green, red, 0
// 1078  one index byte per pixel, rows padded with zero bytes to a multiple of 4
//
// The bitmap is only read; every stream returned is new, at position 0 and
// owned by the caller. All working memory lives for one call.
//
// Errors (graphics exceptions, the text is what the user reads):
// - an empty bitmap, or one the object query cannot describe: EInvalidGraphic
//   "Bitmap image is not valid", before any stream exists;
// - the pixel read-out fails: EInvalidGraphicOperation "Ошибка кодировки
//   данных в формат GIF" (no black picture is handed on as if it were read);
// - a target other than 1, 4, 8 or 24 bits, or a 24-bit read-out that does
//   not come back with 24 bits: the not-implemented notice, then EAbort;
// - a working block beyond the platform's 32-bit sizes, or one that cannot be
//   allocated: std::bad_alloc, before anything is written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/gif/ReductionMethods.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/MemoryStream.h"

namespace telso::gif {

enum TReductionMethod : std::uint8_t {
  rmFrequentColours = 0,  // the most frequent colours, the rest to the nearest of them
  rmBoxSplit = 1,         // colour cells split into boxes by pixel count
  rmFixed7x8x4 = 2,       // fixed 7 red x 8 green x 4 blue levels
  rmFixed6x6x6 = 3,       // fixed 6 x 6 x 6 levels
  rmChannelPattern = 4,   // one channel per pixel, chosen by position
  rmGreyLevels = 5,       // 256 greys by luma
};

// The method used for frames that are not marked grey.
extern TReductionMethod StandardReduction;

// Called before the silent abort when an unsupported reduction is asked for.
// The window sets it (default cursor, information box "Функция не реализована").
// The library itself shows nothing. An empty notice shows nothing.
using NotImplementedNotice = std::function<void()>;
void SetNotImplementedNotice(NotImplementedNotice notice);

// The bitmap as a palette image of the target format:
// - the bitmap already has the target format and the method is not
//   rmGreyLevels: the bitmap's own BMP serialisation;
// - 8 bits: the reduction by `method` in the layout above (rmFrequentColours
//   keeps up to 256 colours exactly);
// - 1 or 4 bits: the platform read-out at that depth (its colours and mapping;
//   the method plays no part);
// - 24 bits: the platform's 24-bit read-out as a BMP file image; there is no
//   24-bit form of a reduction, so the method plays no part here either.
std::unique_ptr<graphics::TMemoryStream> ReduceBitmapColours(const graphics::TBitmap& bitmap,
                                                             graphics::TPixelFormat target,
                                                             TReductionMethod method);

// The 8-bit image the reduction makes of a 24-bit image, for callers that
// hold the 24-bit rows themselves. `source` is the 24-bit info header
// (width, positive height, resolution); `rows` its stored rows (the layout of
// ReductionMethods.h: bottom-up, each padded to 4 bytes with zero padding),
// which become the 8-bit rows in place. Returns the 8-bit image's info header
// and colour table as ReduceBitmapColours writes them for a 24-bit bitmap of
// that header. Errors as ReduceBitmapColours (std::bad_alloc beyond the
// platform's 32-bit sizes, the not-implemented notice for an unknown method).
struct IndexedImageHead {
  graphics::BitmapInfoHeader header;
  std::array<graphics::RgbQuad, 256> table{};
  // File header, info header and colour table: the 1078 bytes before the rows.
  std::vector<std::uint8_t> FileHead() const;
};
// Throws std::bad_alloc when a 24-bit image of that size is beyond the
// platform's 32-bit sizes, as the reduction would; callers can ask before
// they read any pixel.
void CheckReductionSize(std::int64_t width, std::int64_t height);
IndexedImageHead ReduceRowsTo8Bits(const graphics::BitmapInfoHeader& source, std::span<std::uint8_t> rows,
                                   TReductionMethod method);

// ReduceBitmapColours(bitmap, 8 bits, method) for a bitmap of another
// format, without the copy into a stream: the 8-bit rows lie at the start
// of the pixel area of the 24-bit read-out, which the result owns. Errors as
// ReduceBitmapColours.
struct ReducedBitmap {
  std::vector<std::uint8_t> block;  // the 24-bit read-out, now holding the 8-bit rows
  std::span<const std::uint8_t> rows;
  IndexedImageHead head;
};
ReducedBitmap ReduceBitmapTo8Bits(const graphics::TBitmap& bitmap, TReductionMethod method);

// ReduceBitmapColours with StandardReduction and the target by colour count:
// <= 2 (also zero and negative) 1 bit, <= 16 4 bits, <= 256 8 bits (which
// always has 256 table entries), else 24 bits.
std::unique_ptr<graphics::TMemoryStream> ReduceBitmapToCount(const graphics::TBitmap& bitmap, int colours);

// --- the steps, for callers that need one of them -----------------------------

using detail::AlignedRowBytes;
using detail::PaddedRowBytes;

// Table entries of a palette format: 2, 16 or 256 for 1, 4 and 8 bits, else 0.
int PaletteSizeOf(graphics::TPixelFormat format);

// The info header of the bitmap read out at the target format: 40, width,
// |height|, 1 plane, the target's bit count (1, 4, 8, 24; for other targets
// planes x bits of the bitmap), uncompressed, biSizeImage of the padded rows,
// the resolution of a section's own header (else 0), no colour counts.
// Throws EInvalidGraphic when the object query fills nothing; std::bad_alloc
// when the image would not fit the header's 32-bit sizes.
graphics::BitmapInfoHeader DescribeBitmapAs(graphics::HBITMAP handle, graphics::TPixelFormat target);

// Info header plus colour table (48, 104 or 1064 for 1, 4 and 8 bits, else 40),
// and the pixel rows, in bytes.
struct DibMeasure {
  std::int32_t headerLength = 0;
  std::int32_t imageLength = 0;
};
DibMeasure MeasureDibFor(graphics::HBITMAP handle, graphics::TPixelFormat target);

// Fills header with DescribeBitmapAs and reads every row, bottom-up, into
// bits (imageLength bytes) and the colour table (2, 16 or 256 entries for
// the palette depths). Returns whether the read-out succeeded.
bool ReadDibBits(graphics::HBITMAP handle, graphics::HPALETTE palette, graphics::BitmapInfoHeader& header,
                 graphics::RgbQuad* colourTable, std::uint8_t* bits, graphics::TPixelFormat target);

// One zero-initialised block: file header ("BM", bfSize = block length,
// bfOffBits = 14 + header length), the info header, the colour table and the
// rows read out at the target format. Throws EInvalidGraphic for a null
// handle, EInvalidGraphicOperation when the read-out fails.
std::vector<std::uint8_t> CaptureDibImage(graphics::HBITMAP handle, graphics::HPALETTE palette,
                                          graphics::TPixelFormat target);

}  // namespace telso::gif
