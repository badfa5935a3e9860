#include <array>
#include <cstdint>
#include <memory>

#include "gif/ReductionMethods.h"

namespace telso::gif::detail {
namespace {

// The colour count of one reduction: a fixed-size open-addressing table.
class FrequencyTable {
 public:
  struct Entry {
    std::uint8_t blue = 0;   // masked channels
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t index = 0;  // palette index, once chosen or matched
    std::int32_t count = 0;  // pixels; 0 once the entry is chosen
  };

  FrequencyTable() { Empty(); }

  void Empty() {
    used_ = 0;
    slots_.fill(kEmptySlot);
  }

  // The slot of a masked colour: the one holding its entry, or the empty slot
  // where it would go.
  int SlotOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    int slot = ColourHash(r, g, b);
    while (slots_[static_cast<std::size_t>(slot)] != kEmptySlot) {
      const Entry& e = entries_[slots_[static_cast<std::size_t>(slot)]];
      if (e.red == r && e.green == g && e.blue == b) break;
      slot = slot + 1 == kFrequencySlots ? 0 : slot + 1;
    }
    return slot;
  }

  // Counts one pixel; false when its colour is new and the entries are full.
  bool Count(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const auto slot = static_cast<std::size_t>(SlotOf(r, g, b));
    if (slots_[slot] != kEmptySlot) {
      ++entries_[slots_[slot]].count;
      return true;
    }
    if (used_ == kFrequencyEntries) return false;
    Entry& e = entries_[static_cast<std::size_t>(used_)];
    e.blue = b;
    e.green = g;
    e.red = r;
    e.index = 0;
    e.count = 1;
    slots_[slot] = static_cast<std::uint16_t>(used_);
    ++used_;
    return true;
  }

  // The entry of a colour that was counted.
  const Entry& Find(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    return entries_[slots_[static_cast<std::size_t>(SlotOf(r, g, b))]];
  }

  int Used() const { return used_; }
  Entry& At(int i) { return entries_[static_cast<std::size_t>(i)]; }

 private:
  int used_ = 0;
  std::array<Entry, kFrequencyEntries> entries_{};
  std::array<std::uint16_t, kFrequencySlots> slots_{};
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

}  // namespace

ChannelMasks ReduceFrequentColours(int width, int height, std::span<std::uint8_t> pixels, ColourTable table,
                                   int wanted) {
  const auto inStride = static_cast<std::size_t>(PaddedRowBytes(width * 24));
  const auto outStride = static_cast<std::size_t>(IndexRowBytes(width));
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  auto frequencies = std::make_unique<FrequencyTable>();
  ChannelMasks masks;

  // Counting passes: start over with coarser masks until every colour fits.
  for (;;) {
    bool fitted = true;
    for (std::size_t y = 0; y < h && fitted; ++y) {
      const std::uint8_t* p = pixels.data() + y * inStride;
      for (std::size_t x = 0; x < w; ++x, p += 3) {
        if (!frequencies->Count(p[2] & masks.red, p[1] & masks.green, p[0] & masks.blue)) {
          fitted = false;
          break;
        }
      }
    }
    if (fitted) break;
    Coarsen(masks);
    frequencies->Empty();
  }

  // The most frequent first; a strictly larger count is needed to win, so the
  // colour met first wins among equals. A chosen entry's count becomes 0.
  const int used = frequencies->Used();
  int chosen = 0;
  for (; chosen < wanted && chosen < used; ++chosen) {
    int best = 0;
    std::int32_t bestCount = 0;
    for (int i = 0; i < used; ++i) {
      if (frequencies->At(i).count > bestCount) {
        bestCount = frequencies->At(i).count;
        best = i;
      }
    }
    FrequencyTable::Entry& e = frequencies->At(best);
    e.index = static_cast<std::uint8_t>(chosen);
    e.count = 0;
    table[static_cast<std::size_t>(chosen)] = graphics::RgbQuad{e.blue, e.green, e.red, 0};
  }
  for (int i = chosen; i < 256; ++i) table[static_cast<std::size_t>(i)] = kFrequentFill;

  // Every colour left out takes the nearest chosen one, the lowest index on a tie.
  for (int i = 0; i < used; ++i) {
    FrequencyTable::Entry& e = frequencies->At(i);
    if (e.count == 0) continue;
    std::int32_t bestDistance = kDistanceBound;
    for (int k = 0; k < wanted; ++k) {
      const graphics::RgbQuad& t = table[static_cast<std::size_t>(k)];
      const std::int32_t d = Square(t.blue - e.blue) + Square(t.green - e.green) + Square(t.red - e.red);
      if (d < bestDistance) {
        bestDistance = d;
        e.index = static_cast<std::uint8_t>(k);
      }
    }
  }

  // Mapping pass, in place: each output byte trails its input pixel.
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* in = pixels.data() + y * inStride;
    std::uint8_t* out = pixels.data() + y * outStride;
    for (std::size_t x = 0; x < w; ++x, in += 3) {
      out[x] = frequencies->Find(in[2] & masks.red, in[1] & masks.green, in[0] & masks.blue).index;
    }
    ClearRowPadding(out, w, outStride);
  }
  return masks;
}

}  // namespace telso::gif::detail
