#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/gif/ReductionMethods.h"

namespace telso::gif::detail {
namespace {

// A masked colour as one value: blue | green << 8 | red << 16.
using ColourKey = std::uint32_t;

ColourKey KeyOf(const std::uint8_t* p, ColourKey mask) {
  return (static_cast<ColourKey>(p[0]) | static_cast<ColourKey>(p[1]) << 8 |
          static_cast<ColourKey>(p[2]) << 16) &
         mask;
}

ColourKey MaskKey(const ChannelMasks& m) {
  return static_cast<ColourKey>(m.blue) | static_cast<ColourKey>(m.green) << 8 |
         static_cast<ColourKey>(m.red) << 16;
}

// The colour count of one reduction: the distinct masked colours in the
// order they are first met, with their pixel counts, found through an
// open-addressing table with a multiplicative mix. 8192 slots for at most
// 2049 colours keep it at most a quarter full whatever the colours (a mix of
// the channel sums would send every permutation of a colour to one slot).
class FrequencyTable {
 public:
  static constexpr int kSlotBits = 13;
  static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
  // Marks a used slot, so that black (key 0) is told from an empty one.
  static constexpr std::uint32_t kUsed = 1u << 24;

  void Empty() {
    used_ = 0;
    std::memset(keys_, 0, sizeof keys_);
  }

  // The entry of a colour, counting it as new when it was not met before;
  // -1 when it is new and the entries are full.
  int EntryOf(ColourKey colour) {
    const std::uint32_t wanted = colour | kUsed;
    std::uint32_t s = (colour * 0x9E3779B1u) >> (32 - kSlotBits);
    for (;;) {
      const std::uint32_t k = keys_[s];
      if (k == wanted) return entryOfSlot_[s];
      if (k == 0) break;
      s = (s + 1) & kSlotMask;
    }
    if (used_ == kFrequencyEntries) return -1;
    keys_[s] = wanted;
    entryOfSlot_[s] = static_cast<std::uint16_t>(used_);
    colour_[static_cast<std::size_t>(used_)] = colour;
    count_[static_cast<std::size_t>(used_)] = 0;
    return used_++;
  }

  // The entry of a colour that was counted.
  int Find(ColourKey colour) const {
    const std::uint32_t wanted = colour | kUsed;
    std::uint32_t s = (colour * 0x9E3779B1u) >> (32 - kSlotBits);
    while (keys_[s] != wanted) s = (s + 1) & kSlotMask;
    return entryOfSlot_[s];
  }

  int Used() const { return used_; }
  std::int32_t& Count(int i) { return count_[static_cast<std::size_t>(i)]; }
  ColourKey Colour(int i) const { return colour_[static_cast<std::size_t>(i)]; }
  std::uint8_t& Index(int i) { return index_[static_cast<std::size_t>(i)]; }

 private:
  int used_ = 0;
  std::uint32_t keys_[1u << kSlotBits];
  std::uint16_t entryOfSlot_[1u << kSlotBits];
  std::array<ColourKey, kFrequencyEntries> colour_;
  std::array<std::int32_t, kFrequencyEntries> count_;
  std::array<std::uint8_t, kFrequencyEntries> index_;
};

// Drops one more low bit, in turns blue, red, green.
void Coarsen(ChannelMasks& m) {
  auto shift = [](std::uint8_t& mask) { mask = static_cast<std::uint8_t>(mask << 1); };
  if (m.red < m.green) {
    shift(m.green);
  } else if (m.red > m.blue) {
    shift(m.red);
  } else {
    shift(m.blue);
  }
}

std::int32_t Square(std::int32_t v) { return v * v; }

// Bits kept by a mask of contiguous high bits (0xFF << k).
int KeptBits(std::uint8_t mask) { return std::popcount(mask); }

// The masked colour as a dense number of kept bits: red, green, blue.
struct DenseColour {
  int bits;  // all kept bits
  // Each channel's kept bits in their place: the number is red | green | blue.
  std::array<std::uint32_t, 256> red, green, blue;

  explicit DenseColour(const ChannelMasks& m) : bits(KeptBits(m.red) + KeptBits(m.green) + KeptBits(m.blue)) {
    const int greenBits = KeptBits(m.green), blueBits = KeptBits(m.blue);
    for (std::uint32_t v = 0; v < 256; ++v) {
      red[v] = (v >> (8 - KeptBits(m.red))) << (greenBits + blueBits);
      green[v] = (v >> (8 - greenBits)) << blueBits;
      blue[v] = v >> (8 - blueBits);
    }
  }
  // Of a pixel's bytes (blue, green, red); the masked-off bits drop out.
  std::uint32_t Of(const std::uint8_t* p) const { return red[p[2]] | green[p[1]] | blue[p[0]]; }
  std::uint32_t Of(ColourKey c) const {
    return red[(c >> 16) & 0xFF] | green[(c >> 8) & 0xFF] | blue[c & 0xFF];
  }
};

// The distinct masked colours of the picture in the order first met, with
// their pixel counts, up to kWideEntries of them: a count at one mask that
// the coarser masks can be derived from without reading the pixels again.
class WideCount {
 public:
  static constexpr int kWideEntries = 8192;

  // Counts the pixels at a mask; false when more than kWideEntries colours
  // occur (then the entries hold the first kWideEntries + 1 colours met).
  // A run of one colour is counted at once. Few kept bits index an array
  // directly; more go through a hash table.
  bool Count(const std::uint8_t* pixels, std::size_t w, std::size_t h, std::size_t stride,
             const ChannelMasks& masks) {
    used_ = 0;
    const ColourKey mask = MaskKey(masks);
    const DenseColour dense(masks);
    if (dense.bits <= kDirectBits) {
      std::memset(direct_, 0xFF, sizeof(std::uint16_t) << dense.bits);
      return CountDirect(pixels, w, h, stride, mask, dense);
    }
    std::memset(keys_, 0, sizeof keys_);
    return CountWith(pixels, w, h, stride, mask, [&](ColourKey c) -> std::uint16_t& {
      const std::uint32_t wanted = c | kUsedKey;
      std::uint32_t s = (c * 0x9E3779B1u) >> (32 - kSlotBits);
      for (;;) {
        const std::uint32_t k = keys_[s];
        if (k == wanted) return entryOfSlot_[s];
        if (k == 0) {
          keys_[s] = wanted;
          entryOfSlot_[s] = kNoEntry;
          return entryOfSlot_[s];
        }
        s = (s + 1) & kSlotMask;
      }
    });
  }

  int Used() const { return used_; }
  ColourKey Colour(int i) const { return colour_[static_cast<std::size_t>(i)]; }
  std::int32_t PixelCount(int i) const { return count_[static_cast<std::size_t>(i)]; }

 private:
  static constexpr int kSlotBits = 14;
  static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
  static constexpr std::uint32_t kUsedKey = 1u << 24;
  static constexpr int kDirectBits = 15;
  static constexpr std::uint16_t kNoEntry = 0xFFFF;

  // Few kept bits: no lookup to speak of, so no run shortcut either (its
  // branch would cost more on pictures whose colours change all the time);
  // neighbouring pixels count into different tables instead, so that a run
  // of one colour does not make each count wait for the one before.
  bool CountDirect(const std::uint8_t* pixels, std::size_t w, std::size_t h, std::size_t stride,
                   ColourKey mask, const DenseColour& dense) {
    const auto countPixel = [&](const std::uint8_t* p, std::size_t lane) {
      const std::uint32_t d = dense.Of(p);
      std::uint16_t e = direct_[d];
      if (e == kNoEntry) [[unlikely]] {
        if (used_ == kWideEntries + 1) return false;
        e = static_cast<std::uint16_t>(used_);
        direct_[d] = e;
        colour_[e] = KeyOf(p, mask);
        for (auto& lanes : lanes_) lanes[e] = 0;
        ++used_;
        if (used_ == kWideEntries + 1) return false;
      }
      ++lanes_[lane][e];
      return true;
    };
    bool fitted = true;
    for (std::size_t y = 0; y < h && fitted; ++y) {
      const std::uint8_t* p = pixels + y * stride;
      std::size_t x = 0;
      for (; x + 4 <= w && fitted; x += 4, p += 12) {
        fitted = countPixel(p, 0) && countPixel(p + 3, 1) && countPixel(p + 6, 2) && countPixel(p + 9, 3);
      }
      for (; x < w && fitted; ++x, p += 3) fitted = countPixel(p, 0);
    }
    for (int e = 0; e < used_; ++e) {
      const auto i = static_cast<std::size_t>(e);
      count_[i] = static_cast<std::int32_t>(lanes_[0][i] + lanes_[1][i] + lanes_[2][i] + lanes_[3][i]);
    }
    return fitted;
  }

  template <typename EntrySlot>
  bool CountWith(const std::uint8_t* pixels, std::size_t w, std::size_t h, std::size_t stride, ColourKey mask,
                 EntrySlot entrySlot) {
    ColourKey last = 0;
    int lastEntry = -1;
    std::int32_t run = 0;
    for (std::size_t y = 0; y < h; ++y) {
      const std::uint8_t* p = pixels + y * stride;
      for (std::size_t x = 0; x < w; ++x, p += 3) {
        const ColourKey colour = KeyOf(p, mask);
        if (colour == last && lastEntry >= 0) {
          ++run;
          continue;
        }
        if (lastEntry >= 0) count_[static_cast<std::size_t>(lastEntry)] += run;
        std::uint16_t& entry = entrySlot(colour);
        if (entry == kNoEntry) {
          colour_[static_cast<std::size_t>(used_)] = colour;
          count_[static_cast<std::size_t>(used_)] = 0;
          entry = static_cast<std::uint16_t>(used_);
          if (used_++ == kWideEntries) return false;
        }
        lastEntry = entry;
        last = colour;
        run = 1;
      }
    }
    if (lastEntry >= 0) count_[static_cast<std::size_t>(lastEntry)] += run;
    return true;
  }

  int used_ = 0;
  std::array<ColourKey, kWideEntries + 1> colour_;
  std::array<std::int32_t, kWideEntries + 1> count_;
  std::uint32_t keys_[1u << kSlotBits];
  std::uint16_t entryOfSlot_[1u << kSlotBits];
  std::uint16_t direct_[1u << kDirectBits];
  std::array<std::array<std::uint32_t, kWideEntries + 1>, 4> lanes_;
};

// The colours of a wide count at a (coarser or equal) mask, in the order
// first met, with their counts summed: exactly what counting the pixels at
// that mask gives. False when more than 2049 colours remain.
bool DeriveCount(const WideCount& wide, ColourKey mask, FrequencyTable& table) {
  table.Empty();
  for (int i = 0; i < wide.Used(); ++i) {
    const int e = table.EntryOf(wide.Colour(i) & mask);
    if (e < 0) return false;
    table.Count(e) += wide.PixelCount(i);
  }
  return true;
}

}  // namespace

ChannelMasks ReduceFrequentColours(int width, int height, std::span<std::uint8_t> pixels, ColourTable table,
                                   int wanted) {
  const auto inStride = static_cast<std::size_t>(PaddedRowBytes(width * 24));
  const auto outStride = static_cast<std::size_t>(IndexRowBytes(width));
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  auto frequencies = std::make_unique_for_overwrite<FrequencyTable>();
  auto wide = std::make_unique_for_overwrite<WideCount>();
  ChannelMasks masks;

  // A count at some masks tells for every coarser mask whether its colours
  // fit: a complete count exactly, an overflowing one at least that they do
  // not when even its first colours do not. So the pixels are counted again
  // only at the first masks not ruled out, and the masks the count settles
  // on are those of starting over with coarser masks until every colour fits.
  for (;;) {
    const bool complete = wide->Count(pixels.data(), w, h, inStride, masks);
    while (!DeriveCount(*wide, MaskKey(masks), *frequencies)) Coarsen(masks);
    if (complete) break;
  }

  // The most frequent first, and among equal counts the colour met first:
  // the order of repeatedly taking the first largest count.
  const int used = frequencies->Used();
  std::array<std::uint16_t, kFrequencyEntries> order;
  for (int i = 0; i < used; ++i) order[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
  const int chosen = std::min(wanted, used);
  std::partial_sort(order.begin(), order.begin() + chosen, order.begin() + used,
                    [&](std::uint16_t a, std::uint16_t b) {
                      const std::int32_t ca = frequencies->Count(a), cb = frequencies->Count(b);
                      return ca != cb ? ca > cb : a < b;
                    });
  for (int k = 0; k < chosen; ++k) {
    const int e = order[static_cast<std::size_t>(k)];
    const ColourKey c = frequencies->Colour(e);
    frequencies->Index(e) = static_cast<std::uint8_t>(k);
    frequencies->Count(e) = 0;  // a zero count marks a chosen entry
    table[static_cast<std::size_t>(k)] =
        graphics::RgbQuad{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                          static_cast<std::uint8_t>(c >> 16), 0};
  }
  for (int i = chosen; i < 256; ++i) table[static_cast<std::size_t>(i)] = kFrequentFill;

  // Every colour left out takes the nearest chosen one, the lowest index on a tie.
  for (int i = 0; i < used; ++i) {
    if (frequencies->Count(i) == 0) continue;
    const ColourKey c = frequencies->Colour(i);
    const std::int32_t blue = c & 0xFF, green = (c >> 8) & 0xFF, red = (c >> 16) & 0xFF;
    std::int32_t bestDistance = kDistanceBound;
    int best = 0;
    for (int k = 0; k < wanted; ++k) {
      const graphics::RgbQuad& t = table[static_cast<std::size_t>(k)];
      const std::int32_t d = Square(t.blue - blue) + Square(t.green - green) + Square(t.red - red);
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    frequencies->Index(i) = static_cast<std::uint8_t>(best);
  }

  // Mapping pass, in place: each output byte trails its input pixel. Few
  // kept bits look the index up in an array (only the counted colours'
  // places are written); more go through the table. A run of one colour is
  // looked up once.
  const ColourKey mask = MaskKey(masks);
  const DenseColour dense(masks);
  std::unique_ptr<std::uint8_t[]> direct;
  if (dense.bits <= 16) {
    direct = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t{1} << dense.bits);
    for (int i = 0; i < used; ++i) direct[dense.Of(frequencies->Colour(i))] = frequencies->Index(i);
  }
  ColourKey last = 0;
  std::uint8_t lastIndex = 0;
  bool haveLast = false;
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* in = pixels.data() + y * inStride;
    std::uint8_t* out = pixels.data() + y * outStride;
    if (direct) {
      for (std::size_t x = 0; x < w; ++x, in += 3) out[x] = direct[dense.Of(in)];
    } else {
      for (std::size_t x = 0; x < w; ++x, in += 3) {
        const ColourKey colour = KeyOf(in, mask);
        if (!haveLast || colour != last) {
          lastIndex = frequencies->Index(frequencies->Find(colour));
          last = colour;
          haveLast = true;
        }
        out[x] = lastIndex;
      }
    }
    ClearRowPadding(out, w, outStride);
  }
  return masks;
}

}  // namespace telso::gif::detail
