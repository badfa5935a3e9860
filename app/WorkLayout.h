// Where the main window's controls go in a client area of a given size.
//
// At the designed client size of 1024 x 730 every control has its designed
// place: the bevel line (0, 0, 1032, 2), the chart (1, 1, 1023, 369) and
// the report (1, 370, 1023, 360). A larger client area gives the chart and
// the report all of its width (less the designed 1-pixel left edge) and
// shares the height below the 1-pixel top edge between them in the
// designed proportion 369 : 360, the chart above. The area is never laid
// out smaller than the designed size: the window scrolls instead.
#pragma once

#include <QRect>
#include <QSize>

namespace telso::app {

inline constexpr QSize kDesignedClientSize(1024, 730);

struct WorkLayout {
  QRect bevel;
  QRect chart;
  QRect report;
};

// The layout of a client area of `client` (at least the designed size in
// each direction; a smaller one is taken as the designed size).
WorkLayout WorkLayoutFor(QSize client);

}  // namespace telso::app
