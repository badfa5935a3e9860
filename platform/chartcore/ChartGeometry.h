// The arithmetic of the line chart, free of any widget: automatic axis
// ranges and their labels, the data-to-pixel mapping, the plotting rectangle
// and the hit test over a line series with square markers.
//
// Pixels are the chart's client coordinates (x to the right, y downwards).
// Nothing here throws.
#pragma once

#include <QFontMetrics>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <span>
#include <vector>

namespace telso::chart {

// One automatic axis: the visible range and the values that get a label.
struct AxisScale {
  double minimum = 0;
  double maximum = 1;
  double step = 1;             // distance between labelled values
  std::vector<double> labels;  // inside (minimum, maximum); never exactly on an end
};

// The range covers [dataMin, dataMax] and, when inflatePixels > 0, widens so
// that a point at either extreme lies inflatePixels inside the range's ends,
// which are `pixelLength` pixels apart. The label step is the smallest of
// 1, 2 or 5 times a power of ten (and at least minimumStep) that keeps
// labels minimumSpacingPixels apart. An empty or zero-width range is opened
// to one unit on each side, as a flat series still needs an axis.
//
// Any input gives a finite range that holds the data and at most
// max(1, pixelLength / minimumSpacingPixels) + 2 labels: an infinite end
// counts as the largest finite double, and a range too narrow for its
// magnitude (a flat one at 1e300, where one unit is lost) is widened to a
// trillionth of it.
AxisScale ComputeAxisScale(double dataMin, double dataMax, int pixelLength, int inflatePixels,
                           int minimumSpacingPixels, double minimumStep);

// Maps data values into a plotting rectangle: the range minimum to the left
// (bottom) edge, the maximum to the right (top) edge. Pixels of values far
// outside the range are held at a million pixels or so beyond the chart,
// which keeps them in int range however large the value.
struct DataMapping {
  QRect plot;
  double xMinimum = 0, xMaximum = 1;
  double yMinimum = 0, yMaximum = 1;

  QPointF ToPixel(double x, double y) const;
};

// The measured parts around the plotting rectangle, in pixels.
struct ChartFrame {
  QSize client;
  int titleHeight = 0;        // all title lines
  int footHeight = 0;         // all foot lines
  int leftTitleHeight = 0;    // the rotated left axis title's line height
  int leftLabelWidth = 0;     // the widest left axis label
  int bottomLabelHeight = 0;  // the bottom axis labels' line height
  int bottomTitleHeight = 0;  // the bottom axis title's line height
};

inline constexpr int kMarginLeftPercent = 1;
inline constexpr int kMarginRightPercent = 1;
inline constexpr int kMarginTopPercent = 2;
inline constexpr int kMarginBottomPercent = 2;
inline constexpr int kTickLength = 4;  // axis ticks stand out of the rectangle by this
inline constexpr int kPartGap = 3;     // space between a title, labels and the rectangle

// The rectangle enclosed by the axes: the client area less the margins
// (percent of width left/right, of height top/bottom), the title, the foot,
// the axis labels and titles. Never negative in size. The left labels get
// at most half of the width.
QRect PlotRectangle(const ChartFrame& frame);

// The width the left axis labels may take: from the left axis title (or
// the margin) to the gap before the ticks of the rectangle `plot`, which
// PlotRectangle gave for a frame of clientWidth with that title's height.
int LeftLabelRoom(const QRect& plot, int clientWidth, int leftTitleHeight);

// The label text as drawn in `room` pixels: the text itself when its
// advance fits, else cut at the right with an ellipsis (labels of huge
// values only).
QString FitLabel(const QString& text, const QFontMetrics& metrics, int room);

// Whether a client point lies in the plotting rectangle, the left and top
// edges inside, the right and bottom edges outside.
bool InPlotRectangle(const QRect& plot, QPoint point);

inline constexpr double kMarkerHalfSize = 4;  // a marker spans 2 * 4 + 1 pixels
inline constexpr double kHitTolerance = 3;    // pixels around a marker or segment
// How far the automatic ranges keep the centre of a marker at an extreme
// from the frame line: its half size and three more, which leaves two
// pixels of back wall between the frame and the marker's border, so the
// marker is seen whole and clearly inside the frame.
inline constexpr int kMarkerInflatePixels = static_cast<int>(kMarkerHalfSize) + 1 + 2;

// The index of the point whose marker holds `cursor`, else the index k of the
// segment from point k to point k + 1 that passes within kHitTolerance,
// else -1. Markers win over segments; among equals the lower index wins.
int HitTestLineSeries(std::span<const QPointF> pixels, QPointF cursor);

// Axis label texts under the regional decimal separator: "##0." shows whole
// numbers, "#0.00" two decimals.
QString FormatWholeLabel(double value);
QString FormatTwoDecimalLabel(double value, QChar decimalSeparator);

}  // namespace telso::chart
