#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/gif/ReductionMethods.h"

namespace telso::gif::detail {
namespace {

// Ends a box's cell list.
constexpr std::uint16_t kNoCell = 0xFFFF;
// A box whose mean has every channel at or below this is written as black.
constexpr int kNearBlack = 16;

int ShiftOf(BoxChannel channel) { return channel == bcRed ? 8 : channel == bcGreen ? 4 : 0; }

int Nibble(std::uint16_t cell, int shift) { return (cell >> shift) & 15; }

void SortCells(std::uint16_t* items, std::ptrdiff_t k, int shift) {
  if (k < 8) {
    for (std::ptrdiff_t i = 1; i < k; ++i) {
      const std::uint16_t x = items[i];
      const int key = Nibble(x, shift);
      std::ptrdiff_t j = i;
      for (; j > 0 && Nibble(items[j - 1], shift) >= key; --j) items[j] = items[j - 1];
      items[j] = x;
    }
    return;
  }
  const int p = Nibble(items[k / 2], shift);
  std::ptrdiff_t i = -1;
  std::ptrdiff_t j = k;
  for (;;) {
    do ++i;
    while (Nibble(items[i], shift) < p);
    do --j;
    while (Nibble(items[j], shift) > p);
    if (j <= i) break;
    std::swap(items[i], items[j]);
  }
  SortCells(items, i, shift);
  SortCells(items + i, k - i, shift);
}

struct CellBox {
  std::array<std::uint8_t, 3> lower{0, 0, 0};         // red, green, blue on the 0-255 scale
  std::array<std::uint8_t, 3> extent{255, 255, 255};  // the box spans lower to lower + extent
  std::uint32_t cells = 0;
  std::uint32_t pixels = 0;
  std::uint16_t first = kNoCell;
};

// The per-call cell data: counts, the links of the box lists, and the box of
// each cell once the colour table is built.
struct ColourCells {
  std::array<std::uint32_t, kCellCount> count{};
  std::array<std::uint16_t, kCellCount> next{};
  std::array<std::uint8_t, kCellCount> box{};
};

}  // namespace

void SortCellsByChannel(std::span<std::uint16_t> cells, BoxChannel channel) {
  SortCells(cells.data(), static_cast<std::ptrdiff_t>(cells.size()), ShiftOf(channel));
}

int ReduceBoxSplit(int width, int height, std::span<std::uint8_t> pixels, ColourTable table, int wanted) {
  const auto inStride = static_cast<std::size_t>(PaddedRowBytes(width * 24));
  const auto outStride = static_cast<std::size_t>(IndexRowBytes(width));
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);

  auto cells = std::make_unique<ColourCells>();
  std::vector<std::uint16_t> list;
  list.reserve(kCellCount);
  std::array<CellBox, 256> boxes{};

  // Neighbouring pixels count into different tables, so that a run of one
  // cell does not make each count wait for the one before.
  {
    auto partial = std::make_unique<std::array<std::array<std::uint32_t, kCellCount>, 4>>();
    for (std::size_t y = 0; y < h; ++y) {
      const std::uint8_t* in = pixels.data() + y * inStride;
      std::size_t x = 0;
      for (; x + 4 <= w; x += 4, in += 12) {
        ++(*partial)[0][static_cast<std::size_t>(CellOf(in[2], in[1], in[0]))];
        ++(*partial)[1][static_cast<std::size_t>(CellOf(in[5], in[4], in[3]))];
        ++(*partial)[2][static_cast<std::size_t>(CellOf(in[8], in[7], in[6]))];
        ++(*partial)[3][static_cast<std::size_t>(CellOf(in[11], in[10], in[9]))];
      }
      for (; x < w; ++x, in += 3) ++(*partial)[0][static_cast<std::size_t>(CellOf(in[2], in[1], in[0]))];
    }
    for (std::size_t n = 0; n < kCellCount; ++n) {
      cells->count[n] = (*partial)[0][n] + (*partial)[1][n] + (*partial)[2][n] + (*partial)[3][n];
    }
  }

  // Box 0 holds every used cell, in increasing cell number.
  std::uint16_t* link = &boxes[0].first;
  for (int n = 0; n < kCellCount; ++n) {
    if (cells->count[static_cast<std::size_t>(n)] == 0) continue;
    *link = static_cast<std::uint16_t>(n);
    link = &cells->next[static_cast<std::size_t>(n)];
    ++boxes[0].cells;
  }
  *link = kNoCell;
  boxes[0].pixels = static_cast<std::uint32_t>(w * h);
  int boxCount = 1;

  while (boxCount < wanted) {
    // The largest extent of a box with more than one cell; the first found wins.
    int chosen = -1;
    int channel = 0;
    int widest = -1;
    for (int j = 0; j < boxCount; ++j) {
      const CellBox& b = boxes[static_cast<std::size_t>(j)];
      if (b.cells <= 1) continue;
      for (int c = 0; c < 3; ++c) {
        if (b.extent[static_cast<std::size_t>(c)] > widest) {
          widest = b.extent[static_cast<std::size_t>(c)];
          chosen = j;
          channel = c;
        }
      }
    }
    if (chosen < 0) break;

    CellBox& old = boxes[static_cast<std::size_t>(chosen)];
    list.clear();
    for (std::uint16_t n = old.first; n != kNoCell; n = cells->next[n]) list.push_back(n);
    const auto ch = static_cast<BoxChannel>(channel);
    SortCellsByChannel(list, ch);

    // The lower part grows while it stays within half the pixels, and always
    // leaves at least one cell for the upper part.
    const std::uint32_t half = old.pixels / 2;
    std::size_t lowerCells = 1;
    std::uint32_t lowerPixels = cells->count[list[0]];
    while (lowerCells + 1 < list.size() && lowerPixels + cells->count[list[lowerCells]] <= half) {
      lowerPixels += cells->count[list[lowerCells]];
      ++lowerCells;
    }
    for (std::size_t i = 0; i + 1 < list.size(); ++i) cells->next[list[i]] = list[i + 1];
    cells->next[list[lowerCells - 1]] = kNoCell;
    cells->next[list.back()] = kNoCell;

    CellBox& added = boxes[static_cast<std::size_t>(boxCount)];
    added = old;
    added.first = list[lowerCells];
    added.cells = static_cast<std::uint32_t>(list.size() - lowerCells);
    added.pixels = old.pixels - lowerPixels;
    old.first = list[0];
    old.cells = static_cast<std::uint32_t>(lowerCells);
    old.pixels = lowerPixels;

    const auto c = static_cast<std::size_t>(channel);
    const int shift = ShiftOf(ch);
    const int oldLower = old.lower[c];
    const int oldUpper = oldLower + old.extent[c];
    const int newLower = 16 * Nibble(list[lowerCells], shift);
    added.lower[c] = static_cast<std::uint8_t>(newLower);
    added.extent[c] = static_cast<std::uint8_t>(oldUpper - newLower);
    old.extent[c] = static_cast<std::uint8_t>(16 * Nibble(list[lowerCells - 1], shift) - oldLower);
    ++boxCount;
  }

  // Each box's colour is the mean of its cells, every cell weighing the same.
  for (int j = 0; j < boxCount; ++j) {
    const CellBox& b = boxes[static_cast<std::size_t>(j)];
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    for (std::uint16_t n = b.first; n != kNoCell; n = cells->next[n]) {
      cells->box[n] = static_cast<std::uint8_t>(j);
      red += static_cast<std::uint32_t>(n >> 8);
      green += static_cast<std::uint32_t>((n >> 4) & 15);
      blue += static_cast<std::uint32_t>(n & 15);
    }
    const auto r = static_cast<int>((16 * red + 15) / b.cells);
    const auto g = static_cast<int>((16 * green + 15) / b.cells);
    const auto bl = static_cast<int>((16 * blue + 15) / b.cells);
    graphics::RgbQuad& entry = table[static_cast<std::size_t>(j)];
    if (r <= kNearBlack && g <= kNearBlack && bl <= kNearBlack) {
      entry = graphics::RgbQuad{};
    } else {
      entry = graphics::RgbQuad{static_cast<std::uint8_t>(bl), static_cast<std::uint8_t>(g),
                                static_cast<std::uint8_t>(r), 0};
    }
  }
  for (int j = boxCount; j < 256; ++j) table[static_cast<std::size_t>(j)] = graphics::RgbQuad{};

  // Each output byte trails its input pixel, so the cells are read again
  // from the pixels as the indices are written; the padding is zero.
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* in = pixels.data() + y * inStride;
    std::uint8_t* out = pixels.data() + y * outStride;
    for (std::size_t x = 0; x < w; ++x, in += 3) {
      out[x] = cells->box[static_cast<std::size_t>(CellOf(in[2], in[1], in[0]))];
    }
    ClearRowPadding(out, w, outStride);
  }
  return boxCount;
}

}  // namespace telso::gif::detail
