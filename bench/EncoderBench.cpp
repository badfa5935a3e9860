// The encoder in process, against giflib and cgif on the same pictures:
// - Lzw/<picture>: our LZW coder on the stored rows of an 8-bit picture;
//   Giflib/<picture>: EGifOpen, the screen and image descriptors and one
//   EGifPutLine per row into memory; Cgif/<picture>: one frame into memory.
//   Both peers write a whole GIF stream (a few hundred bytes more than the
//   image data) and are handed the same indices, top row first.
// - Reduce/<method>/<picture>: one colour-reduction method on a 24-bit pixel
//   area (the copy of the source it works in is not timed).
// - GifFile/<picture>: the whole snapshot path in memory, from a 32-bit
//   bitmap to the GIF bytes with the standard reduction.
// Every benchmark reports `allocs`, the heap allocations per picture, counted
// by the operator new of this program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "core/gif/Lzw.h"
#include "core/gif/ReductionMethods.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/MemoryStream.h"

#if TELSO_BENCH_GIFLIB
#include <gif_lib.h>
#endif
#if TELSO_BENCH_CGIF
#include <cgif.h>
#endif

namespace {
// Running total of heap requests for the whole process, raised by the plain and the aligned
// operator new below. Each benchmark builds its input first, takes an AllocationCount just before
// its loop and reports the growth after it, so setup stays out of the figure. It is
// constant-initialised, so it is ready for allocations made by the initialisers that run before
// main.
std::atomic<std::uint64_t> gAllocations{0};
}  // namespace

// This operator new takes its memory from malloc, so free is its match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // Relaxed order is enough: only the total matters, and no other data is published through it.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may answer a request for 0 bytes with null, which would be mistaken for exhaustion
  // here, so 1 byte is asked for instead.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Forwards to the scalar form, which does the counting; adding to the counter here as well would
// count arrays twice.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
// Large streams take aligned blocks; they count the same.
void* operator new(std::size_t size, std::align_val_t alignment) {
  // This form does not pass through the plain operator new, so it has to count for itself.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  void* p = nullptr;
  // posix_memalign accepts only powers of two that are multiples of sizeof(void*), so smaller
  // alignments are raised to that size. It reports failure by its return value, and p is used only
  // when that is 0.
  if (::posix_memalign(&p, std::max(static_cast<std::size_t>(alignment), sizeof(void*)),
                       size == 0 ? 1 : size) == 0)
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
// Memory from posix_memalign is released with free, so the aligned deletes can ignore the
// alignment.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using telso::bench::ColourPicture;
using telso::bench::IndexPicture;

// Counts the allocations of the timed loop; call before it, report after it.
class AllocationCount {
 public:
  AllocationCount() : start_(gAllocations.load()) {}
  void Report(benchmark::State& state) const {
    // The difference is taken before the counters map is touched, so an allocation made by
    // inserting "allocs" is not included.
    const double n = static_cast<double>(gAllocations.load() - start_);
    // The mean per iteration: 600 allocations over 200 iterations are reported as 3.
    state.counters["allocs"] = benchmark::Counter(n / static_cast<double>(state.iterations()));
  }

 private:
  std::uint64_t start_;
};

// The photo-like picture as the standard reduction leaves it.
IndexPicture ReducedPhoto() {
  ColourPicture c = telso::bench::PhotoLike();
  std::array<telso::graphics::RgbQuad, 256> table{};
  // Works in place: afterwards the front of c.bytes holds one index per pixel instead of three
  // colour bytes. The table is dropped, since only the indices are wanted.
  telso::gif::detail::ReduceFrequentColours(c.width, c.height, c.bytes, table, 256);
  IndexPicture p{c.width, c.height, std::vector<std::uint8_t>(static_cast<std::size_t>(c.width) * c.height)};
  // The index rows have their own stride, the width rounded up to 4 bytes: 1920 for this picture,
  // where the 24-bit rows took 5760.
  const std::size_t stride = (static_cast<std::size_t>(c.width) + 3) & ~std::size_t{3};
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      p.At(x, y) = c.bytes[stride * static_cast<std::size_t>(c.height - 1 - y) + static_cast<std::size_t>(x)];
  return p;
}

// The first call builds all six pictures, whichever is asked for; later calls return references
// that stay valid until the program ends. A name without a branch gets the flat picture, which is
// how Flat4096x4096 is found.
const IndexPicture& Picture(const std::string& name) {
  static const IndexPicture screen = telso::bench::ScreenLike();
  static const IndexPicture random = telso::bench::RandomIndices();
  static const IndexPicture chart = telso::bench::Chart();
  static const IndexPicture flat = telso::bench::Flat();
  static const IndexPicture photo = ReducedPhoto();
  static const IndexPicture busy = telso::bench::BusyScreen();
  if (name == "Screen3840x2160") return screen;
  if (name == "BusyScreen3840x2160") return busy;
  if (name == "Random2048x2048") return random;
  if (name == "Chart1023x369") return chart;
  if (name == "ReducedPhoto1920x1080") return photo;
  return flat;
}
// These strings are both the lookup keys of Picture and the last part of the benchmark names, so a
// new entry needs a branch there too.
const char* const kIndexPictures[] = {"Screen3840x2160", "BusyScreen3840x2160", "Random2048x2048",
                                      "Chart1023x369",   "Flat4096x4096",       "ReducedPhoto1920x1080"};

void Lzw(benchmark::State& state, const std::string& name) {
  const IndexPicture& p = Picture(name);
  const std::vector<std::uint8_t> rows = telso::bench::StoredRows(p);
  telso::graphics::BitmapInfoHeader header;
  header.biWidth = p.width;
  // A positive height means bottom-up rows in a BMP header, matching what StoredRows produces.
  header.biHeight = p.height;
  header.biBitCount = 8;
  const AllocationCount allocations;
  for (auto _ : state) {
    // A new stream for each iteration, so the growth of the output is part of both the time and
    // the allocation count.
    telso::graphics::TMemoryStream out;
    telso::gif::LzwCompressRaster(out, header, rows, false, {});
    benchmark::DoNotOptimize(out.Memory());
  }
  allocations.Report(state);
  // Items are pixels without row padding. The 64-bit width keeps the product from being computed
  // in int.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.width) * p.height);
}

#if TELSO_BENCH_GIFLIB
// giflib's output callback: UserData is the first argument given to EGifOpen, and returning any
// count other than length would signal a write error.
int GiflibWrite(GifFileType* file, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(file->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

void Giflib(benchmark::State& state, const std::string& name) {
  const IndexPicture& p = Picture(name);
  std::vector<GifColorType> colours(256);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = telso::bench::PaletteColour(i);
    // PaletteColour keeps red in the low byte, then green, then blue: index 1 gives 97, 93, 254.
    colours[static_cast<std::size_t>(i)] = GifColorType{
        static_cast<GifByteType>(c), static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c >> 16)};
  }
  const AllocationCount allocations;
  for (auto _ : state) {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, GiflibWrite, &error);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutScreenDesc(file, p.width, p.height, 8, 0, map);
    EGifPutImageDesc(file, 0, 0, p.width, p.height, false, nullptr);
    for (int y = 0; y < p.height; ++y) {
      // The cast is needed because EGifPutLine takes a non-const row and masks it to the colour
      // depth. With 256 colours the mask changes no value, so the shared picture stays intact; a
      // smaller map could alter it.
      EGifPutLine(file, const_cast<GifPixelType*>(p.pixels.data()) + static_cast<std::size_t>(y) * p.width,
                  p.width);
    }
    // Closing writes the end of the stream, so out is complete only after this. The map is freed
    // separately because giflib keeps its own copy for the screen.
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    benchmark::DoNotOptimize(out.data());
  }
  allocations.Report(state);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.width) * p.height);
}
#endif

#if TELSO_BENCH_CGIF
// cgif's output callback, with the vector passed as pContext; 0 means success.
int CgifWrite(void* context, const std::uint8_t* data, const std::size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), data, data + length);
  return 0;
}

void Cgif(benchmark::State& state, const std::string& name) {
  const IndexPicture& p = Picture(name);
  std::vector<std::uint8_t> palette(3 * 256);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = telso::bench::PaletteColour(i);
    palette[3 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c);
    palette[3 * static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(c >> 8);
    palette[3 * static_cast<std::size_t>(i) + 2] = static_cast<std::uint8_t>(c >> 16);
  }
  // A private copy, because the frame takes a non-const pointer; it is made before counting
  // starts.
  std::vector<std::uint8_t> indices = p.pixels;
  const AllocationCount allocations;
  for (auto _ : state) {
    std::vector<std::uint8_t> out;
    CGIF_Config config{};
    config.pGlobalPalette = palette.data();
    config.numGlobalPaletteEntries = 256;
    config.width = static_cast<std::uint16_t>(p.width);
    config.height = static_cast<std::uint16_t>(p.height);
    config.pWriteFn = CgifWrite;
    config.pContext = &out;
    CGIF* gif = cgif_newgif(&config);
    CGIF_FrameConfig frame{};
    frame.pImageData = indices.data();
    cgif_addframe(gif, &frame);
    // cgif may hold a frame back until it is closed, so out must not be read earlier.
    cgif_close(gif);
    benchmark::DoNotOptimize(out.data());
  }
  allocations.Report(state);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.width) * p.height);
}
#endif

// Built on first use like the index pictures; here the chart is the fallback for a name without a
// branch.
const ColourPicture& ColourPictureOf(const std::string& name) {
  static const ColourPicture photo = telso::bench::PhotoLike();
  static const ColourPicture screen = telso::bench::ColourOf(telso::bench::ScreenLike());
  static const ColourPicture chart = telso::bench::ColourOf(telso::bench::Chart());
  if (name == "Photo1920x1080") return photo;
  if (name == "Screen3840x2160") return screen;
  return chart;
}
const char* const kColourPictures[] = {"Photo1920x1080", "Screen3840x2160", "Chart1023x369"};

namespace detail = telso::gif::detail;
// Gives all reduction methods one signature, so that Reduce can run any of them on a pixel area
// and a colour table.
struct Method {
  const char* name;
  void (*run)(int, int, std::span<std::uint8_t>, detail::ColourTable);
};
// The first two methods also take a colour count, fixed at 256 by lambdas; having no captures,
// these convert to the plain function pointer.
const Method kMethods[] = {
    {"FrequentColours", [](int w, int h, std::span<std::uint8_t> px,
                           detail::ColourTable t) { detail::ReduceFrequentColours(w, h, px, t, 256); }},
    {"BoxSplit", [](int w, int h, std::span<std::uint8_t> px,
                    detail::ColourTable t) { detail::ReduceBoxSplit(w, h, px, t, 256); }},
    {"Fixed7x8x4", detail::ReduceFixed7x8x4},
    {"Fixed6x6x6", detail::ReduceFixed6x6x6},
    {"ChannelPattern", detail::ReduceChannelPattern},
    {"GreyLevels", detail::ReduceGreyLevels},
};

void Reduce(benchmark::State& state, const Method& method, const std::string& name) {
  const ColourPicture& c = ColourPictureOf(name);
  std::vector<std::uint8_t> work(c.bytes.size());
  std::array<telso::graphics::RgbQuad, 256> table{};
  const AllocationCount allocations;
  for (auto _ : state) {
    state.PauseTiming();
    // The method overwrites its input, so each iteration needs the 24-bit pixels back; without
    // this the second one would reduce indices as if they were colours. Pausing stops only the
    // clock, not the allocation count, but memcpy allocates nothing.
    std::memcpy(work.data(), c.bytes.data(), c.bytes.size());
    state.ResumeTiming();
    method.run(c.width, c.height, work, table);
    benchmark::DoNotOptimize(work.data());
  }
  allocations.Report(state);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.width) * c.height);
}

void GifFile(benchmark::State& state, const std::string& name) {
  const ColourPicture& c = ColourPictureOf(name);
  telso::graphics::TBitmap bitmap(c.width, c.height, telso::graphics::pfDevice);
  const std::size_t stride = telso::bench::ColourStride(c.width);
  for (int y = 0; y < c.height; ++y) {
    // Flips the bottom-up source rows to match the scan lines. The stride matters for the chart:
    // 1023 pixels take 3069 bytes in a row of 3072.
    const std::uint8_t* in = c.bytes.data() + stride * static_cast<std::size_t>(c.height - 1 - y);
    std::uint8_t* out = bitmap.ScanLine(y);
    for (int x = 0; x < c.width; ++x) {
      out[4 * x] = in[3 * x];
      out[4 * x + 1] = in[3 * x + 1];
      out[4 * x + 2] = in[3 * x + 2];
    }
  }
  const AllocationCount allocations;
  for (auto _ : state) {
    // A new image each time, so no result is carried over from the previous iteration.
    telso::gif::TGIFImage image;
    image.Assign(&bitmap);
    benchmark::DoNotOptimize(image.GifBytes().data());
  }
  allocations.Report(state);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.width) * c.height);
}

// The lambda runs during static initialisation, so the benchmarks are registered before main looks
// for them; the int exists only to trigger it. It must stay below kMethods, which is initialised
// in order of definition.
const int kRegistered = [] {
  for (const char* name : kIndexPictures) {
    benchmark::RegisterBenchmark((std::string("Lzw/") + name).c_str(), Lzw, std::string(name))
        ->Unit(benchmark::kMillisecond);
#if TELSO_BENCH_GIFLIB
    benchmark::RegisterBenchmark((std::string("Giflib/") + name).c_str(), Giflib, std::string(name))
        ->Unit(benchmark::kMillisecond);
#endif
#if TELSO_BENCH_CGIF
    benchmark::RegisterBenchmark((std::string("Cgif/") + name).c_str(), Cgif, std::string(name))
        ->Unit(benchmark::kMillisecond);
#endif
  }
  // Every method meets every colour picture, 6 x 3 = 18 benchmarks, with names such as
  // Reduce/BoxSplit/Chart1023x369. The method and the name are handed over by value, as the
  // benchmark runs long after this loop.
  for (const Method& method : kMethods) {
    for (const char* name : kColourPictures) {
      benchmark::RegisterBenchmark((std::string("Reduce/") + method.name + "/" + name).c_str(), Reduce,
                                   method, std::string(name))
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (const char* name : kColourPictures) {
    benchmark::RegisterBenchmark((std::string("GifFile/") + name).c_str(), GifFile, std::string(name))
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace
