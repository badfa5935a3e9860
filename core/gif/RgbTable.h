// RgbTable: a GIF colour table of up to 256 red-green-blue entries, a plain
// record copied by value. Entries from EntryCount on are zero.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/graphics/Graphic.h"

namespace telso::gif {

struct RgbTriplet {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const RgbTriplet&, const RgbTriplet&) = default;
};

inline constexpr int kMaxTableEntries = 256;

struct RgbTable {
  std::int32_t EntryCount = 0;  // 0..256; 0 means no table
  std::array<RgbTriplet, kMaxTableEntries> Entries{};
  friend bool operator==(const RgbTable&, const RgbTable&) = default;
};

// The platform colour of an entry.
inline graphics::TColor TripletToColor(const RgbTriplet& t) { return graphics::RGB(t.red, t.green, t.blue); }

// Index of the first entry equal to the RGB value of colour; -1 when none
// is, or when colour is clNone.
int TableIndexOfColor(const RgbTable& table, graphics::TColor colour);

// Clears table, then takes min(256, count) entries from BMP colour entries
// (4 bytes each: blue, green, red, reserved). An entry whose bytes lie beyond
// the end of source stays zero, so nothing is read past it.
void LoadColorTableFromQuads(RgbTable& table, std::span<const std::uint8_t> source, int count);

}  // namespace telso::gif
