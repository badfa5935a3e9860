// The six colour-reduction methods on a raw 24-bit pixel area, apart from any
// bitmap, so they can be driven directly.
//
// Input: the pixel area of a 24-bit read-out: `height` rows in storage order
// (the first stored row is the bottom row of the picture), each of
// PaddedRowBytes(width * 24) bytes, every pixel blue, green, red.
// Output, in the same area and from its start: 8-bit rows of stride
// ((width + 3) & ~3), same row order, one colour-table index per pixel. Each
// output byte trails the input pixel it comes from, so the conversion needs no
// second pixel block. The padding bytes of the output rows are zero.
// Every method also writes all 256 entries of `table` (blue, green, red, 0).
//
// Callers validate sizes once: width, height >= 1 and `pixels` at least
// height * PaddedRowBytes(width * 24) bytes; the methods trust them. Integer
// arithmetic only; working memory is allocated once per call (std::bad_alloc
// passes on), never per pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/graphics/Dib.h"

namespace telso::gif::detail {

using ColourTable = std::span<graphics::RgbQuad, 256>;

// Bytes of a row of `bits` bits, padded to 32 bits.
constexpr std::int32_t PaddedRowBytes(std::int32_t bits) { return ((bits + 31) / 32) * 4; }
// The same with any power-of-two alignment (always called with 32).
constexpr std::int32_t AlignedRowBytes(std::int32_t pixels, std::int32_t bitsPerPixel,
                                       std::int32_t alignment) {
  return ((pixels * bitsPerPixel + alignment - 1) & ~(alignment - 1)) / 8;
}
// Stride of the 8-bit output rows.
constexpr std::int32_t IndexRowBytes(std::int32_t width) { return (width + 3) & ~3; }

// Zeroes an output row after its `width` index bytes. Readers ignore these
// bytes; zero keeps the output the same from run to run. By the time a row is
// written, every input byte up to the end of its padding has been read.
inline void ClearRowPadding(std::uint8_t* row, std::size_t width, std::size_t stride) {
  for (std::size_t x = width; x < stride; ++x) row[x] = 0;
}

// --- frequent colours ---------------------------------------------------------

// At most 2049 distinct (masked) colours are counted; one more makes the
// count start over with coarser masks.
inline constexpr int kFrequencyEntries = 2049;
// Table entries after the chosen colours.
inline constexpr graphics::RgbQuad kFrequentFill{128, 128, 128, 0};
// Above the largest squared distance of two colours (3 * 255^2).
inline constexpr std::int32_t kDistanceBound = 0x30000;

// The channel masks the counting ended with (0xFF each when every colour fitted).
struct ChannelMasks {
  std::uint8_t red = 0xFF;
  std::uint8_t green = 0xFF;
  std::uint8_t blue = 0xFF;
};

// The `wanted` most frequent (masked) colours, most frequent first, equal
// counts in the order first met; every other colour becomes the nearest of
// them by squared distance (lowest index on a tie). When more than 2049
// colours occur, low channel bits are dropped (blue, red, green, blue, ...)
// until they fit. Returns the masks used. wanted: 1 to 256.
ChannelMasks ReduceFrequentColours(int width, int height, std::span<std::uint8_t> pixels, ColourTable table,
                                   int wanted);

// --- grey levels --------------------------------------------------------------

// Table entry i = (i, i, i); pixel = (77 R + 150 G + 29 B) >> 8 (BT.601 luma
// in 8-bit fixed point; the weights sum to 256).
void ReduceGreyLevels(int width, int height, std::span<std::uint8_t> pixels, ColourTable table);

// --- box split ----------------------------------------------------------------

// Cell of a colour: its red, green and blue nibbles, 4096 cells.
inline constexpr int kCellCount = 4096;
constexpr int CellOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 256 * (r >> 4) + 16 * (g >> 4) + (b >> 4);
}

enum BoxChannel : std::uint8_t { bcRed = 0, bcGreen = 1, bcBlue = 2 };

// Orders cell numbers by their nibble of one channel, in the box split's own
// order: insertion below 8 items (an item lands before earlier items with the
// same nibble), partition around the middle item's nibble from 8 items on.
// Which cells share a nibble's run, and in which order, decides the split.
void SortCellsByChannel(std::span<std::uint16_t> cells, BoxChannel channel);

// Splits the used cells into at most `wanted` boxes, largest extent first, and
// gives each box the cell-weighted mean of its cells ((0, 0, 0) for a box
// whose channels all lie at or below 16). Entries after the boxes are zero.
// Returns the number of boxes. wanted: 1 to 256.
int ReduceBoxSplit(int width, int height, std::span<std::uint8_t> pixels, ColourTable table, int wanted);

// --- fixed palettes -----------------------------------------------------------

// Channel value -> number of the nearest level of a list (the lower level on a
// tie), built once before any reduction runs.
struct LevelTables {
  std::array<std::uint8_t, 256> level4;  // 0, 85, 170, 255
  std::array<std::uint8_t, 256> level6;  // 0, 51, 102, 153, 204, 255
  std::array<std::uint8_t, 256> level7;  // 0, 43, 85, 128, 170, 213, 255
  std::array<std::uint8_t, 256> level8;  // 0, 36, 73, 109, 146, 182, 219, 255
};
const LevelTables& Levels();

inline constexpr std::array<std::uint8_t, 4> kLevels4{0, 85, 170, 255};
inline constexpr std::array<std::uint8_t, 6> kLevels6{0, 51, 102, 153, 204, 255};
inline constexpr std::array<std::uint8_t, 7> kLevels7{0, 43, 85, 128, 170, 213, 255};
inline constexpr std::array<std::uint8_t, 8> kLevels8{0, 36, 73, 109, 146, 182, 219, 255};
// Table entries after the fixed palette: 128 in all four bytes.
inline constexpr graphics::RgbQuad kFixedFill{128, 128, 128, 128};
inline constexpr int kFixed6x6x6Colours = 216;
inline constexpr int kFixed7x8x4Colours = 224;

// Index 36 r + 6 g + b of the 6-level red, green and blue.
void ReduceFixed6x6x6(int width, int height, std::span<std::uint8_t> pixels, ColourTable table);
// Index 32 r + 4 g + b of 7 red, 8 green and 4 blue levels.
void ReduceFixed7x8x4(int width, int height, std::span<std::uint8_t> pixels, ColourTable table);

// --- channel pattern ----------------------------------------------------------

// Red, green and blue ramps of 64 entries (4 k) at 0, 64 and 128; 192 to 255
// black. Pixel (x, stored row y) keeps the channel (x + y) mod 3: red >> 2,
// 64 + (green >> 2) or 128 + (blue >> 2).
void ReduceChannelPattern(int width, int height, std::span<std::uint8_t> pixels, ColourTable table);

}  // namespace telso::gif::detail
