// The GIF file of a chart snapshot: the bitmap as the one frame of a new GIF
// image, reduced to 256 colours, LZW-coded and written as a GIF stream.
#pragma once

#include <cstdint>
#include <vector>

namespace telso::graphics {
class TBitmap;
}

namespace telso::win {

std::vector<std::uint8_t> SnapshotGifBytes(const graphics::TBitmap& snapshot);

}  // namespace telso::win
