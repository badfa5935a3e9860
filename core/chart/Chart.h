// The line chart without any toolkit: its content, its layout and its
// drawing through a ChartPainter (core/chart/ChartPainter.h).
//
// Content: line series with optional square markers, where each point may
// carry its own colour for its marker and for the segment leading to it
// from the previous point; centred title lines above and foot lines below
// the plotting rectangle; a left value axis ("#0.00", with the chart's
// decimal separator) and a bottom value axis ("##0."), both with automatic
// ranges that keep whole markers clear of the frame, each with an optional
// title; no legend, no zoom, no panning. Colours are 0x00BBGGRR;
// kDefaultColour stands for the series' own colour. Texts are UTF-8.
//
// Use: fill a Chart, then for a client size
//   Paint(painter, size, style)     draws it (the painter's metrics lay it out);
//   PlotRect(size, metrics)         the rectangle enclosed by the axes;
//   HitTest(series, point, size, metrics)
//                                   the point of a series under the mouse;
//   PointPixel(series, point, size, metrics)
//                                   where a point is drawn;
//   LeftAxisLabels(size, metrics)   the left axis labels as drawn.
// The metrics must be those of the painter that draws, or the hit test
// misses what is seen. Nothing here throws except std::out_of_range for a
// bad series or point index (and std::bad_alloc).
#pragma once

#include "core/chart/ChartGeometry.h"
#include "core/chart/ChartPainter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace telso::chart {

inline constexpr Colour kDefaultColour = 0x1FFFFFFF;  // clNone

enum TLineStyle { psSolid, psDashDot };

struct ChartPoint {
  double x = 0;
  double y = 0;
  std::string label;
  Colour colour = kDefaultColour;
};

struct LineSeries {
  std::string name;
  Colour colour = 0;
  TLineStyle lineStyle = psSolid;
  bool markers = false;            // square markers; the axes leave room for them
  std::vector<ChartPoint> points;  // ascending X

  Colour PointColour(std::size_t index) const;
};

// How the chart is painted.
struct ChartStyle {
  Colour background = kWhite;  // around the plotting rectangle
  double lineWidth = 0;        // of the grid and the series lines; 0: one device pixel
};

class Chart {
 public:
  int AddSeries(std::string name, Colour colour, TLineStyle lineStyle, bool markers);
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  const LineSeries& Series(int index) const;

  void ClearSeries(int index);
  // Inserts after every point with an X not above x, so X stays ascending.
  void AddPoint(int index, double x, double y, std::string label, Colour colour);
  const std::string& PointLabel(int series, int point) const;

  void SetTitleLines(std::vector<std::string> lines) { title_ = std::move(lines); }
  void SetFootLines(std::vector<std::string> lines) { foot_ = std::move(lines); }
  const std::vector<std::string>& TitleLines() const { return title_; }
  const std::vector<std::string>& FootLines() const { return foot_; }

  // Whether the caption changed.
  bool SetBottomAxisCaption(std::string caption);
  const std::string& BottomAxisCaption() const { return bottomCaption_; }
  void SetLeftAxisCaption(std::string caption) { leftCaption_ = std::move(caption); }
  const std::string& LeftAxisCaption() const { return leftCaption_; }

  // The decimal separator of the left axis labels (one character, UTF-8);
  // a full stop until set.
  void SetDecimalSeparator(std::string separator) { decimalSeparator_ = std::move(separator); }
  const std::string& DecimalSeparator() const { return decimalSeparator_; }

  // The marker under the pointer, drawn kHighlightGrowPixels larger on each
  // side; -1 for none. Whether it changed.
  bool SetHighlightedPoint(int series, int point);
  int HighlightedSeries() const { return highlightSeries_; }
  int HighlightedPoint() const { return highlightPoint_; }
  static constexpr int kHighlightGrowPixels = 2;

  // The left axis labels as drawn (before any cut to their room), bottom to top.
  std::vector<std::string> LeftAxisLabels(Size size, const ChartMetrics& metrics) const;
  Rect PlotRect(Size size, const ChartMetrics& metrics) const;
  // Index of the point of `series` whose marker or following segment lies
  // under a client point (HitTestLineSeries), or -1. Callers that want
  // hits inside the plotting rectangle only test InPlotRectangle first.
  int HitTest(int series, Point position, Size size, const ChartMetrics& metrics) const;
  PointF PointPixel(int series, int point, Size size, const ChartMetrics& metrics) const;

  // The chart as it shows at the client size, every pixel of it.
  void Paint(ChartPainter& painter, Size client, const ChartStyle& style) const;

 private:
  struct Layout {
    Rect plot;
    AxisScale xScale;
    AxisScale yScale;
    DataMapping mapping;
  };
  Layout ComputeLayout(Size size, const ChartMetrics& metrics) const;
  std::vector<PointF> SeriesPixels(const Layout& layout, const LineSeries& series) const;

  std::vector<LineSeries> series_;
  std::vector<std::string> title_;
  std::vector<std::string> foot_;
  std::string bottomCaption_;
  std::string leftCaption_;
  std::string decimalSeparator_ = ".";
  int highlightSeries_ = -1;
  int highlightPoint_ = -1;
};

}  // namespace telso::chart
