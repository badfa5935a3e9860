/*
 * Looks colours up in a GIF table by linear search and fills such a table from BMP quads.
 */
#include "core/gif/RgbTable.h"

#include <algorithm>

namespace telso::gif {

int TableIndexOfColor(const RgbTable& table, graphics::TColor colour) {
  if (colour == graphics::clNone) return -1;
  const graphics::TColor rgb = graphics::ColorToRGB(colour);
  const int count = std::clamp(table.EntryCount, 0, kMaxTableEntries);
  for (int i = 0; i < count; ++i)
    if (TripletToColor(table.Entries[static_cast<std::size_t>(i)]) == rgb) return i;
  return -1;
}

void LoadColorTableFromQuads(RgbTable& table, std::span<const std::uint8_t> source, int count) {
  table = RgbTable{};
  table.EntryCount = std::clamp(count, 0, kMaxTableEntries);
  for (std::size_t i = 0; i < static_cast<std::size_t>(table.EntryCount); ++i) {
    // Only three bytes of a quad are needed, so 7 bytes yield two entries; EntryCount keeps the
    // clamped count even when source runs out.
    if (4 * i + 3 > source.size()) break;
    table.Entries[i] = RgbTriplet{source[4 * i + 2], source[4 * i + 1], source[4 * i]};
  }
}

}  // namespace telso::gif
