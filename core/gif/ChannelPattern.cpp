/*
 * Turns 24-bit rows into 8-bit indices in place by keeping one colour channel per pixel at 64
 * levels, through a table whose first three blocks of 64 are red, green and blue ramps.
 */
#include <cstdint>

#include "core/gif/ReductionMethods.h"

namespace telso::gif::detail {

void ReduceChannelPattern(int width, int height, std::span<std::uint8_t> pixels, ColourTable table) {
  for (graphics::RgbQuad& entry : table) entry = graphics::RgbQuad{};
  for (std::size_t k = 0; k < 64; ++k) {
    const auto level = static_cast<std::uint8_t>(4 * k);
    table[k].red = level;
    table[64 + k].green = level;
    table[128 + k].blue = level;
  }
  const auto inStride = static_cast<std::size_t>(PaddedRowBytes(width * 24));
  const auto outStride = static_cast<std::size_t>(IndexRowBytes(width));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    const std::uint8_t* in = pixels.data() + y * inStride;
    // Both row pointers share one buffer. Rows must run upwards from 0: an output row is no longer
    // than an input row, so a write does not pass the pixel being read.
    std::uint8_t* out = pixels.data() + y * outStride;
    // The channel kept runs diagonally over the stored rows.
    std::size_t channel = y % 3;
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x, in += 3) {
      switch (channel) {
        // A red of 203 gives index 50, whose table entry holds red 200.
        case 0: out[x] = static_cast<std::uint8_t>(in[2] >> 2); break;
        case 1: out[x] = static_cast<std::uint8_t>(64 + (in[1] >> 2)); break;
        default: out[x] = static_cast<std::uint8_t>(128 + (in[0] >> 2)); break;
      }
      channel = channel == 2 ? 0 : channel + 1;
    }
    ClearRowPadding(out, static_cast<std::size_t>(width), outStride);
  }
}

}  // namespace telso::gif::detail
