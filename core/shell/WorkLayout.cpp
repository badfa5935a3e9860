/*
 * Splits the client area between chart and report, after raising it to the least size laid out.
 */
#include "core/shell/WorkLayout.h"

#include <algorithm>

namespace telso::shell {
namespace {

constexpr int kEdge = 1;           // left and top edge of the work panel's controls
constexpr int kBevelWidth = 1032;  // as designed, a little wider than the client area
constexpr int kBevelHeight = 2;
constexpr int kDesignedChartHeight = 369;
constexpr int kDesignedReportHeight = 360;

}  // namespace

WorkLayout WorkLayoutFor(int clientWidth, int clientHeight) {
  const int width = std::max(clientWidth, kMinimumClientWidth);
  const int height = std::max(clientHeight, kMinimumClientHeight);
  // Wider than int, so the products below cannot overflow.
  const long long shared = height - kEdge;
  // Half the divisor is added to round to nearest: height 800 shares 799, and 799 * 369 / 729 =
  // 404.4 gives 404.
  const int chartHeight = height <= kDesignedClientHeight
                              ? kDesignedChartHeight
                              : static_cast<int>((shared * kDesignedChartHeight * 2 +
                                                  (kDesignedChartHeight + kDesignedReportHeight)) /
                                                 (2 * (kDesignedChartHeight + kDesignedReportHeight)));
  WorkLayout layout;
  layout.bevel = {0, 0, std::max(kBevelWidth, width), kBevelHeight};
  layout.chart = {kEdge, kEdge, width - kEdge, chartHeight};
  // The report takes the remainder, so rounding leaves no gap: 395 for height 800, 120 for height
  // 490.
  layout.report = {kEdge, kEdge + chartHeight, width - kEdge, static_cast<int>(shared) - chartHeight};
  return layout;
}

}  // namespace telso::shell
