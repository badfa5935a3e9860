/*
 * Tests the rectangle first, so a point index given with the pointer outside it is ignored.
 */
#include "core/shell/HoverCaption.h"

namespace telso::shell {

CaptionChange CaptionAfterPointerMove(bool inPlotRectangle, int pointUnderPointer) {
  if (!inPlotRectangle) return {caKeep, -1};
  if (pointUnderPointer < 0) return {caAxisTitle, -1};
  return {caPointLabel, pointUnderPointer};
}

}  // namespace telso::shell
