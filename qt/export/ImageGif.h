// A painted picture straight to the GIF file Save > Chart would make of it.
//
// ImageGifBytes(image) gives exactly SnapshotGifBytes(*BitmapFromImage(image))
// (ChartExport.h, ScreenCapture.h): the same reduction to 256 colours, the
// same frame and stream. It reads the picture's pixels once into the 24-bit
// rows the reduction works on and encodes the 8-bit rows the reduction
// leaves there, instead of going through a device bitmap and its 24-bit
// read-out; that is two full copies of the picture fewer, which is what a
// batch of charts on every core is short of (memory traffic).
//
// A picture the direct way does not take (empty, or wider or higher than a
// GIF frame can be) goes the bitmap way, so its errors are those of
// SnapshotGifBytes too. Besides them only std::bad_alloc.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace telso::exporting {

std::vector<std::uint8_t> ImageGifBytes(const QImage& image);

}  // namespace telso::exporting
