// LZW compression of the pictures the GIF encoder meets: a chart-like 8-bit
// picture (large flat areas, thin lines, some text-like noise) the size of
// the chart snapshot, and random pixels (the worst case: frequent resets).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/gif/Lzw.h"
#include "core/graphics/Dib.h"
#include "core/graphics/MemoryStream.h"

namespace {

constexpr int kWidth = 1023;
constexpr int kHeight = 369;

std::vector<std::uint8_t> ChartRows() {
  const std::size_t stride = telso::graphics::DibStride(kWidth, 8);
  std::vector<std::uint8_t> rows(stride * kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t v = 1;                                    // background
      if (x > 60 && x < 990 && y > 30 && y < 330) v = 2;     // plot area
      if ((x - 60) % 186 == 0 || (y - 30) % 50 == 0) v = 3;  // grid
      if (std::abs(y - (180 + (x % 186) / 3)) < 2) v = 4;    // series line
      if (y > 340 && (x * 7 + y * 13) % 11 < 3) v = 5;       // axis text
      rows[stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)] = v;
    }
  return rows;
}

std::vector<std::uint8_t> RandomRows() {
  const std::size_t stride = telso::graphics::DibStride(kWidth, 8);
  std::vector<std::uint8_t> rows(stride * kHeight);
  std::uint32_t state = 1;
  for (auto& b : rows) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return rows;
}

void Compress(benchmark::State& state, const std::vector<std::uint8_t>& rows) {
  telso::graphics::BitmapInfoHeader header;
  header.biWidth = kWidth;
  header.biHeight = kHeight;
  header.biBitCount = 8;
  for (auto _ : state) {
    telso::graphics::TMemoryStream out;
    telso::gif::LzwCompressRaster(out, header, rows, false, {});
    benchmark::DoNotOptimize(out.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_LzwChartPicture(benchmark::State& state) { Compress(state, ChartRows()); }
BENCHMARK(BM_LzwChartPicture);

void BM_LzwRandomPixels(benchmark::State& state) { Compress(state, RandomRows()); }
BENCHMARK(BM_LzwRandomPixels);

}  // namespace
