// Colour reduction of a screen bitmap to 8 bits, as the chart snapshot takes
// it: the frequent-colour method and the box split, on a chart-like picture
// (few colours, large flat areas) and on a photo-like one (thousands of
// colours, so the frequent-colour count must coarsen its masks).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/gif/ColourReduction.h"
#include "core/graphics/Bitmap.h"

namespace {

using telso::graphics::TBitmap;

constexpr int kWidth = 1023;
constexpr int kHeight = 369;

void Put(TBitmap& bitmap, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::uint8_t* p = bitmap.ScanLine(y) + 4 * x;
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = 0;
}

// A white plot with a grey frame and grid, a dashed blue mean line, and a
// green and a red polyline with square markers.
std::unique_ptr<TBitmap> ChartPicture() {
  auto bitmap = std::make_unique<TBitmap>(kWidth, kHeight, telso::graphics::pfDevice);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool frame = x < 40 || y > kHeight - 30 || x > kWidth - 10 || y < 20;
      const bool grid = (x % 97 == 0 || y % 53 == 0) && !frame;
      const bool mean = y == 180 && x % 12 < 8 && !frame;
      if (frame) {
        Put(*bitmap, x, y, 240, 240, 240);
      } else if (mean) {
        Put(*bitmap, x, y, 0, 0, 255);
      } else if (grid) {
        Put(*bitmap, x, y, 192, 192, 192);
      } else {
        Put(*bitmap, x, y, 255, 255, 255);
      }
    }
  }
  for (int x = 40; x < kWidth - 10; ++x) {
    const int green = 100 + (x * 7) % 120;
    const int red = 250 - (x * 5) % 150;
    for (int d = 0; d < 2; ++d) {
      Put(*bitmap, x, green + d, 0, 128, 0);
      Put(*bitmap, x, red + d, 255, 0, 0);
    }
    if (x % 200 == 100) {
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4 && x + dx < kWidth; ++dx) Put(*bitmap, x + dx, green + dy, 0, 160, 0);
    }
  }
  return bitmap;
}

// Smooth gradients with a little deterministic noise: tens of thousands of colours.
std::unique_ptr<TBitmap> PhotoPicture() {
  auto bitmap = std::make_unique<TBitmap>(kWidth, kHeight, telso::graphics::pfDevice);
  std::uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int n = static_cast<int>((noise >> 16) & 7) - 4;
      auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      Put(*bitmap, x, y, clamp(x * 255 / kWidth + n), clamp(y * 255 / kHeight - n),
          clamp(((x + y) * 3) % 256 + n));
    }
  }
  return bitmap;
}

void Reduce(benchmark::State& state, std::unique_ptr<TBitmap> (*make)(),
            telso::gif::TReductionMethod method) {
  const auto bitmap = make();
  for (auto _ : state) {
    auto stream = telso::gif::ReduceBitmapColours(*bitmap, telso::graphics::pf8bit, method);
    benchmark::DoNotOptimize(stream->Memory());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(Reduce, ChartFrequentColours, ChartPicture, telso::gif::rmFrequentColours)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, ChartBoxSplit, ChartPicture, telso::gif::rmBoxSplit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, PhotoFrequentColours, PhotoPicture, telso::gif::rmFrequentColours)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, PhotoBoxSplit, PhotoPicture, telso::gif::rmBoxSplit)->Unit(benchmark::kMillisecond);

}  // namespace
