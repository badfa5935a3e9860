// Where the main window's controls go in a client area of a given size, in
// pixels at 96 pixels per inch.
//
// At the designed client size of 1024 x 730 every control has its designed
// place: the bevel line (0, 0, 1032, 2), the chart (1, 1, 1023, 369) and
// the report (1, 370, 1023, 360). A larger client area gives the chart and
// the report all of its width (less the designed 1-pixel left edge) and
// shares the height below the 1-pixel top edge between them in the
// designed proportion 369 : 360, the chart above. A lower one takes the
// height from the report first, down to kMinimumReportHeight, so that a
// screen of 768 rows shows the chart whole and the report with its own
// scroll bar, with nothing to scroll around them. The width and any less
// height than that are never laid out smaller: the window scrolls instead.
#pragma once

#include "core/shell/WindowPlacement.h"

namespace telso::shell {

inline constexpr int kDesignedClientWidth = 1024;
inline constexpr int kDesignedClientHeight = 730;
// A report of fewer rows than about seven lines would be no use.
inline constexpr int kMinimumReportHeight = 120;
// The least client area laid out: below it the window scrolls.
inline constexpr int kMinimumClientWidth = kDesignedClientWidth;
inline constexpr int kMinimumClientHeight = 370 + kMinimumReportHeight;

struct WorkLayout {
  ScreenRect bevel;
  ScreenRect chart;
  ScreenRect report;
};

// The layout of a client area of width x height (a smaller one is taken as
// the least size laid out).
WorkLayout WorkLayoutFor(int width, int height);

}  // namespace telso::shell
