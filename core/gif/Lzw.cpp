#include "core/gif/Lzw.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/gif/GifMessages.h"

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// The coder is built from LzwCoder.inc twice on x86-64: once for every
// processor, and once with the instructions of BMI1 and BMI2 (in processors
// since 2013), which count the trailing zeros of a word and shift by a count
// held in any register in one instruction each. Where the processor has
// them the second copy runs, faster on screens, random indices and charts
// (docs/performance.md), with the same bytes. Only the copy's own functions
// are built for them, so nothing the two share can lead the other copy into
// them.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define TELSO_LZW_HAS_BMI 1  // NOLINT(cppcoreguidelines-macro-usage): decides what is compiled
#else
#define TELSO_LZW_HAS_BMI 0  // NOLINT(cppcoreguidelines-macro-usage): decides what is compiled
#endif

namespace telso::gif {
namespace {
namespace portable {
#include "core/gif/LzwCoder.inc"
}  // namespace portable
}  // namespace
}  // namespace telso::gif

#if TELSO_LZW_HAS_BMI
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("bmi,bmi2")
#endif
namespace telso::gif {
namespace {
namespace bmi {
#include "core/gif/LzwCoder.inc"  // NOLINT(readability-duplicate-include): a second copy, in a namespace of its own
}  // namespace bmi
}  // namespace
}  // namespace telso::gif
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace telso::gif {

namespace {

std::atomic<bool> portableForTesting{false};

#if TELSO_LZW_HAS_BMI
// Asked of the processor itself, in the one leaf that tells both: the
// compiler's own feature check reads every leaf at every start of the
// program, each read a trap to the hypervisor under virtualisation.
bool ProcessorHasBmi() {
  static const bool has = [] {
    constexpr unsigned kBmi1 = 1u << 3;
    constexpr unsigned kBmi2 = 1u << 8;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & (kBmi1 | kBmi2)) == (kBmi1 | kBmi2);
  }();
  return has;
}
#endif

}  // namespace

int NextInterlacedRow(int row, int height, int& pass) {
  static constexpr int kStep[4] = {8, 8, 4, 2};
  static constexpr int kStart[4] = {0, 4, 2, 1};
  row += kStep[pass];
  while (row >= height && pass < 3) {
    ++pass;
    row = kStart[pass];
  }
  return row;
}

void LzwCompressRaster(graphics::TMemoryStream& output, const graphics::BitmapInfoHeader& header,
                       std::span<const std::uint8_t> pixels, bool interlaced, const LzwProgress& progress,
                       LzwCodeSink* sink) {
#if TELSO_LZW_HAS_BMI
  if (ProcessorHasBmi() && !portableForTesting.load(std::memory_order_relaxed)) {
    bmi::Code(output, header, pixels, interlaced, progress, sink);
    return;
  }
#endif
  portable::Code(output, header, pixels, interlaced, progress, sink);
}

namespace detail {
void UsePortableCoderForTesting(bool portable) { portableForTesting = portable; }
}  // namespace detail

}  // namespace telso::gif
