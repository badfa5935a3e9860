/*
 * Repacks the toolkit-free layout computed for a client width and height as Qt rectangles, with
 * positions and sizes unchanged.
 */
#include "qt/app/WorkLayout.h"

namespace telso::app {
namespace {

QRect ToQRect(const shell::ScreenRect& rect) { return QRect(rect.x, rect.y, rect.width, rect.height); }

}  // namespace

WorkLayout WorkLayoutFor(QSize client) {
  const shell::WorkLayout layout = shell::WorkLayoutFor(client.width(), client.height());
  return {ToQRect(layout.bevel), ToQRect(layout.chart), ToQRect(layout.report)};
}

}  // namespace telso::app
