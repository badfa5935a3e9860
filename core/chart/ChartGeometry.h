// The arithmetic of the line chart, free of any widget: automatic axis
// ranges and their labels, the data-to-pixel mapping, the plotting rectangle
// and the hit test over a line series with square markers.
//
// Pixels are the chart's client coordinates (x to the right, y downwards).
// Nothing here needs a toolkit; nothing here throws except std::bad_alloc.
#pragma once

#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telso::chart {

// A pixel position.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A pixel position between pixels, as the data maps to.
struct PointF {
  double x = 0;
  double y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// The nearest whole pixel, halves away from zero, as a painter rounds a
// point it is given.
inline int RoundPixel(double value) { return static_cast<int>(value + std::copysign(0.5, value)); }
inline Point Rounded(PointF point) { return {RoundPixel(point.x), RoundPixel(point.y)}; }

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle of whole pixels: x .. x + width - 1 across, y .. y + height - 1
// down; Right() and Bottom() name the last pixel inside.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int Left() const { return x; }
  int Top() const { return y; }
  int Right() const { return x + width - 1; }
  int Bottom() const { return y + height - 1; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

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
  Rect plot;
  double xMinimum = 0, xMaximum = 1;
  double yMinimum = 0, yMaximum = 1;

  PointF ToPixel(double x, double y) const;
};

// The measured parts around the plotting rectangle, in pixels.
struct ChartFrame {
  Size client;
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
Rect PlotRectangle(const ChartFrame& frame);

// The width the left axis labels may take: from the left axis title (or
// the margin) to the gap before the ticks of the rectangle `plot`, which
// PlotRectangle gave for a frame of clientWidth with that title's height.
int LeftLabelRoom(const Rect& plot, int clientWidth, int leftTitleHeight);

// Whether a client point lies in the plotting rectangle, the left and top
// edges inside, the right and bottom edges outside.
bool InPlotRectangle(const Rect& plot, Point point);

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
int HitTestLineSeries(std::span<const PointF> pixels, PointF cursor);

// Axis label texts (UTF-8) under the given decimal separator: "##0." shows
// whole numbers, "#0.00" two decimals; an exact half is rounded away from
// zero. Whatever the value, the text is its exact decimal expansion so
// rounded (a label of 1e300 has all its 301 digits).
std::string FormatWholeLabel(double value);
std::string FormatTwoDecimalLabel(double value, std::string_view decimalSeparator);

}  // namespace telso::chart
