/*
 * Reduces 24-bit pixels to 8-bit grey indices within the same buffer; table entry i is grey level
 * i, so a pixel's brightness is its index.
 */
#include <cstdint>

#include "core/gif/ReductionMethods.h"

namespace telso::gif::detail {

void ReduceGreyLevels(int width, int height, std::span<std::uint8_t> pixels, ColourTable table) {
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    table[static_cast<std::size_t>(i)] = graphics::RgbQuad{v, v, v, 0};
  }
  const auto inStride = static_cast<std::size_t>(PaddedRowBytes(width * 24));
  const auto outStride = static_cast<std::size_t>(IndexRowBytes(width));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    // Index rows are packed from the buffer's start, so writing must never overtake reading.
    const std::uint8_t* in = pixels.data() + y * inStride;
    std::uint8_t* out = pixels.data() + y * outStride;
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x, in += 3) {
      // The weights sum to 256, so white stays 255; pure red gives 77 * 255 >> 8 = 76.
      out[x] = static_cast<std::uint8_t>((77 * in[2] + 150 * in[1] + 29 * in[0]) >> 8);
    }
    ClearRowPadding(out, static_cast<std::size_t>(width), outStride);
  }
}

}  // namespace telso::gif::detail
