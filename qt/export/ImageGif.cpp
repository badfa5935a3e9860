/*
 * Turns a picture into GIF bytes using one pixel block for both stages. Pixels are written as
 * 24-bit bottom-up rows, the reduction overwrites them with 8-bit indices, and a bitmap laid over
 * the same block feeds the encoder. The order is fixed: the colour rows are gone once the
 * reduction has run.
 */
#include "qt/export/ImageGif.h"

#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/Dib.h"
#include "qt/export/ChartExport.h"
#include "qt/export/ScreenCapture.h"

#include <memory>
#include <span>

namespace telso::exporting {
namespace {

using gif::kMaxGifDimension;
constexpr int kTrueColourBits = 24;
constexpr int kIndexBits = 8;

}  // namespace

std::vector<std::uint8_t> ImageGifBytes(const QImage& image) {
  // The null test and both limits come before any allocation; a side of exactly kMaxGifDimension
  // still takes the direct way.
  if (image.isNull() || image.width() > kMaxGifDimension || image.height() > kMaxGifDimension) {
    return SnapshotGifBytes(*BitmapFromImage(image));
  }
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const int width = rgb.width();
  const int height = rgb.height();
  gif::CheckReductionSize(width, height);

  // The read-out of a device bitmap: bottom-up rows of blue, green, red,
  // each padded with zero bytes to a multiple of 4.
  const std::size_t stride = graphics::DibStride(width, kTrueColourBits);
  const std::size_t length = stride * static_cast<std::size_t>(height);
  // The block starts uninitialised, so the loops below must write every byte, padding included.
  std::shared_ptr<std::uint8_t[]> block = std::make_unique_for_overwrite<std::uint8_t[]>(length);
  const std::span<std::uint8_t> rows(block.get(), length);
  const std::size_t used = 3 * static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    // Row 0 of the block is the picture's last line, hence height - 1 - y.
    const auto* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(height - 1 - y));
    std::uint8_t* to = rows.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x, to += 3) {
      const QRgb pixel = from[x];
      to[0] = static_cast<std::uint8_t>(qBlue(pixel));
      to[1] = static_cast<std::uint8_t>(qGreen(pixel));
      to[2] = static_cast<std::uint8_t>(qRed(pixel));
    }
    // At width 5, 15 bytes are used of a stride of 16, so one zero is written.
    for (std::size_t k = used; k < stride; ++k) *to++ = 0;
  }

  graphics::BitmapInfoHeader source;
  source.biWidth = width;
  source.biHeight = height;
  source.biBitCount = kTrueColourBits;
  const gif::IndexedImageHead head = gif::ReduceRowsTo8Bits(source, rows, gif::StandardReduction);

  // The 8-bit rows now lie at the start of the block, as the frame encoder
  // reads those of an 8-bit bitmap.
  graphics::BmpLayout indexed;
  indexed.format = graphics::pf8bit;
  indexed.width = width;
  indexed.height = height;
  // The stride is recomputed for one byte per pixel: width 5 now takes 8 bytes a row, not 16.
  indexed.stride = graphics::DibStride(width, kIndexBits);
  indexed.end = indexed.stride * static_cast<std::size_t>(height);
  indexed.palette.assign(head.table.begin(), head.table.end());
  // The span owns nothing, so the shared block is handed over with it.
  const std::unique_ptr<graphics::TBitmap> frame = graphics::TBitmap::OverStoredRows(indexed, rows, block);
  gif::TGIFImage picture;
  picture.Assign(frame.get());
  return picture.GifBytes(false);
}

}  // namespace telso::exporting
