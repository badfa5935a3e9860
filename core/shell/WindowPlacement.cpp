/*
 * Computes the first position of a window from plain rectangles: size limited first, then centred,
 * then pushed onto the screen.
 */
#include "core/shell/WindowPlacement.h"

#include <algorithm>

namespace telso::shell {

ScreenRect PlacedOver(const ScreenRect& over, const ScreenRect& screen, int width, int height) {
  ScreenRect placed;
  placed.width = std::min(width, screen.width * 9 / 10);
  placed.height = std::min(height, screen.height * 9 / 10);
  placed.x = over.x + (over.width - placed.width) / 2;
  placed.y = over.y + (over.height - placed.height) / 2;
  // The limited size keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  placed.x = std::clamp(placed.x, screen.x, screen.x + screen.width - placed.width);
  placed.y = std::clamp(placed.y, screen.y, screen.y + screen.height - placed.height);
  return placed;
}

}  // namespace telso::shell
