/*
 * Maps 24-bit pixels in place onto two fixed palettes, 6x6x6 and 7x8x4. Compile-time tables give
 * each channel value the number of its nearest level, and a reduction combines three such numbers
 * into one palette index. Each reduction fills its colour table by the same formula as its pixel
 * mapping, so the two must change together. MapPixels walks the rows for both.
 */
#include <cstdint>
#include <cstdlib>

#include "core/gif/ReductionMethods.h"

namespace telso::gif::detail {
namespace {

// Number of the level nearest to v; the lower level wins a tie.
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> NearestLevelTable(const std::array<std::uint8_t, N>& levels) {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < N; ++k) {
      const int d = levels[k] > v ? levels[k] - v : v - levels[k];
      const int bestD = levels[best] > v ? levels[best] - v : v - levels[best];
      // Strictly less, so an equal distance keeps the earlier level: between levels 10 and 20,
      // value 15 takes 10.
      if (d < bestD) best = k;
    }
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(best);
  }
  return table;
}

// Built at compile time, so they are ready before any reduction and never change.
constexpr LevelTables kLevelTables{NearestLevelTable(kLevels4), NearestLevelTable(kLevels6),
                                   NearestLevelTable(kLevels7), NearestLevelTable(kLevels8)};

template <typename PixelIndex>
void MapPixels(int width, int height, std::span<std::uint8_t> pixels, PixelIndex indexOf) {
  const auto inStride = static_cast<std::size_t>(PaddedRowBytes(width * 24));
  const auto outStride = static_cast<std::size_t>(PaddedRowBytes(width * 8));
  // Input and output share the buffer. An output row is never longer than an input row (for width
  // 5, 8 bytes against 16), so going forwards each write stays at or behind the pixel just read.
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    const std::uint8_t* in = pixels.data() + y * inStride;
    std::uint8_t* out = pixels.data() + y * outStride;
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x, in += 3) {
      out[x] = indexOf(in[2], in[1], in[0]);
    }
    ClearRowPadding(out, static_cast<std::size_t>(width), outStride);
  }
}

}  // namespace

const LevelTables& Levels() { return kLevelTables; }

void ReduceFixed6x6x6(int width, int height, std::span<std::uint8_t> pixels, ColourTable table) {
  for (graphics::RgbQuad& entry : table) entry = kFixedFill;
  for (std::size_t r = 0; r < 6; ++r) {
    for (std::size_t g = 0; g < 6; ++g) {
      for (std::size_t b = 0; b < 6; ++b) {
        // Level numbers red 2, green 3, blue 4 land at 72 + 18 + 4 = 94; the top entry is 215, and
        // the 40 beyond it keep the fill.
        table[36 * r + 6 * g + b] = graphics::RgbQuad{kLevels6[b], kLevels6[g], kLevels6[r], 0};
      }
    }
  }
  MapPixels(width, height, pixels, [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const LevelTables& lt = kLevelTables;
    return static_cast<std::uint8_t>(36 * lt.level6[r] + 6 * lt.level6[g] + lt.level6[b]);
  });
}

void ReduceFixed7x8x4(int width, int height, std::span<std::uint8_t> pixels, ColourTable table) {
  for (graphics::RgbQuad& entry : table) entry = kFixedFill;
  for (std::size_t r = 0; r < 7; ++r) {
    for (std::size_t g = 0; g < 8; ++g) {
      for (std::size_t b = 0; b < 4; ++b) {
        // Blue has 4 levels and green 8, hence the steps of 4 and 32; the last index is 192 + 28 +
        // 3 = 223.
        table[32 * r + 4 * g + b] = graphics::RgbQuad{kLevels4[b], kLevels8[g], kLevels7[r], 0};
      }
    }
  }
  MapPixels(width, height, pixels, [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const LevelTables& lt = kLevelTables;
    return static_cast<std::uint8_t>(32 * lt.level7[r] + 4 * lt.level8[g] + lt.level4[b]);
  });
}

}  // namespace telso::gif::detail
