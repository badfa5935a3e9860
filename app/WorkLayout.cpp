#include "app/WorkLayout.h"

#include <algorithm>

namespace telso::app {
namespace {

constexpr int kEdge = 1;           // left and top edge of the work panel's controls
constexpr int kBevelWidth = 1032;  // as designed, a little wider than the client area
constexpr int kBevelHeight = 2;
constexpr int kDesignedChartHeight = 369;
constexpr int kDesignedReportHeight = 360;

}  // namespace

WorkLayout WorkLayoutFor(QSize client) {
  const int width = std::max(client.width(), kDesignedClientSize.width());
  const int height = std::max(client.height(), kDesignedClientSize.height());
  const long long shared = height - kEdge;
  const int chartHeight =
      static_cast<int>((shared * kDesignedChartHeight * 2 + (kDesignedChartHeight + kDesignedReportHeight)) /
                       (2 * (kDesignedChartHeight + kDesignedReportHeight)));
  WorkLayout layout;
  layout.bevel = QRect(0, 0, std::max(kBevelWidth, width), kBevelHeight);
  layout.chart = QRect(kEdge, kEdge, width - kEdge, chartHeight);
  layout.report = QRect(kEdge, kEdge + chartHeight, width - kEdge, static_cast<int>(shared) - chartHeight);
  return layout;
}

}  // namespace telso::app
