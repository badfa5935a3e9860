/*
 * Stores line series and captions, derives a pixel layout from them, and draws the chart or
 * answers questions about pixel positions. ComputeLayout is the centre: painting, hit testing,
 * point positions and axis labels all call it afresh and share its DataMapping, so they agree as
 * long as size and metrics are the same. No layout is stored, so changes to the content need no
 * invalidation. Paint works from back to front and clips to the plotting rectangle only for the
 * series at the end.
 */
#include "core/chart/Chart.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace telso::chart {
namespace {

constexpr Colour kTitleColour = 0xFF0000;  // clBlue
constexpr Colour kGridColour = 0xC0C0C0;
constexpr Colour kBackWallColour = kWhite;

}  // namespace

// kDefaultColour is a marker value, not a colour to draw; code that draws a point should ask here
// instead of reading its `colour`.
Colour LineSeries::PointColour(std::size_t index) const {
  const Colour own = points.at(index).colour;
  return own == kDefaultColour ? colour : own;
}

// The returned index stays valid for the chart's lifetime, because series are only appended and
// ClearSeries removes just the points.
int Chart::AddSeries(std::string name, Colour colour, TLineStyle lineStyle, bool markers) {
  series_.push_back(LineSeries{std::move(name), colour, lineStyle, markers, {}});
  return SeriesCount() - 1;
}

const LineSeries& Chart::Series(int index) const { return series_.at(static_cast<std::size_t>(index)); }

void Chart::ClearSeries(int index) { series_.at(static_cast<std::size_t>(index)).points.clear(); }

void Chart::AddPoint(int index, double x, double y, std::string label, Colour colour) {
  auto& points = series_.at(static_cast<std::size_t>(index)).points;
  // upper_bound places a point behind those with the same X: adding 2 to X values 1, 2, 2, 3
  // inserts at index 3. Points after it move up by one index.
  const auto place = std::upper_bound(points.begin(), points.end(), x,
                                      [](double value, const ChartPoint& p) { return value < p.x; });
  points.insert(place, ChartPoint{x, y, std::move(label), colour});
}

const std::string& Chart::PointLabel(int series, int point) const {
  return Series(series).points.at(static_cast<std::size_t>(point)).label;
}

bool Chart::SetBottomAxisCaption(std::string caption) {
  if (caption == bottomCaption_) return false;
  bottomCaption_ = std::move(caption);
  return true;
}

bool Chart::SetHighlightedPoint(int series, int point) {
  // One negative index clears both, so (2, -1) and (-1, 4) count as the same "none" and do not
  // report a change between them. Upper bounds are not checked; an index without a point matches
  // no marker in Paint.
  if (series < 0 || point < 0) series = point = -1;
  if (series == highlightSeries_ && point == highlightPoint_) return false;
  highlightSeries_ = series;
  highlightPoint_ = point;
  return true;
}

std::vector<std::string> Chart::LeftAxisLabels(Size size, const ChartMetrics& metrics) const {
  std::vector<std::string> labels;
  for (double value : ComputeLayout(size, metrics).yScale.labels) {
    labels.push_back(FormatTwoDecimalLabel(value, decimalSeparator_));
  }
  return labels;
}

// Measures the data, reserves room for texts, and computes the rectangle twice: first without left
// labels to learn which labels appear, then with the width of the widest one. Both axis scales and
// the mapping come from the final rectangle.
Chart::Layout Chart::ComputeLayout(Size size, const ChartMetrics& metrics) const {
  // Without points the ranges stay inverted, the minimum at +infinity and the maximum at
  // -infinity, and go to ComputeAxisScale like that.
  double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin;
  double yMin = xMin, yMax = -xMin;
  bool markers = false;
  for (const auto& series : series_) {
    for (const auto& point : series.points) {
      xMin = std::min(xMin, point.x);
      xMax = std::max(xMax, point.x);
      yMin = std::min(yMin, point.y);
      yMax = std::max(yMax, point.y);
    }
    // A series with markers but no points asks for no extra room.
    markers = markers || (series.markers && !series.points.empty());
  }
  const int inflate = markers ? kMarkerInflatePixels : 0;

  const int titleHeight = metrics.LineHeight(kTitleFont);
  const int axisTitleHeight = metrics.LineHeight(kAxisTitleFont);
  const int labelHeight = metrics.LineHeight(kLabelFont);
  ChartFrame frame;
  frame.client = size;
  // Foot lines use the title font too, so both blocks count in the same line height: two lines of
  // 16 pixels reserve 32.
  frame.titleHeight = static_cast<int>(title_.size()) * titleHeight;
  frame.footHeight = static_cast<int>(foot_.size()) * titleHeight;
  frame.leftTitleHeight = leftCaption_.empty() ? 0 : axisTitleHeight;
  frame.bottomTitleHeight = bottomCaption_.empty() ? 0 : axisTitleHeight;
  frame.bottomLabelHeight = labelHeight;

  // The mapping puts the range ends on the first and last pixel of the
  // rectangle, so the range spans one pixel less than the rectangle's size.
  const int leftSpacing = 2 * labelHeight;
  // A rectangle 201 pixels high has 200 steps between its first and last row, hence the minus one.
  auto yScaleFor = [&](const Rect& plot) {
    return ComputeAxisScale(yMin, yMax, plot.height - 1, inflate, leftSpacing, 0);
  };
  // The left labels' width depends on the value range, which depends on the
  // rectangle's height only: a first pass without labels gives the range.
  AxisScale yScale = yScaleFor(PlotRectangle(frame));
  int widest = 0;
  for (double value : yScale.labels) {
    // Labels are measured uncut and with the chart's own separator, so the reserved width matches
    // the text that Paint formats.
    widest = std::max(widest, metrics.Advance(kLabelFont, FormatTwoDecimalLabel(value, decimalSeparator_)));
  }
  frame.leftLabelWidth = widest;

  Layout layout;
  layout.plot = PlotRectangle(frame);
  layout.yScale = yScaleFor(layout.plot);
  // Bottom labels stand side by side, so their spacing comes from text width: if "0000" is 28
  // pixels wide, it is 36. Left labels are stacked and use line height instead.
  const int bottomSpacing = metrics.Advance(kLabelFont, "0000") + 8;
  layout.xScale = ComputeAxisScale(xMin, xMax, layout.plot.width - 1, inflate, bottomSpacing, 1);
  layout.mapping = DataMapping{layout.plot, layout.xScale.minimum, layout.xScale.maximum,
                               layout.yScale.minimum, layout.yScale.maximum};
  return layout;
}

Rect Chart::PlotRect(Size size, const ChartMetrics& metrics) const {
  return ComputeLayout(size, metrics).plot;
}

// Gives one pixel position per point in the same order, so an index into the result is also a
// point index. Positions stay unrounded; Paint rounds them when drawing.
std::vector<PointF> Chart::SeriesPixels(const Layout& layout, const LineSeries& series) const {
  std::vector<PointF> pixels;
  pixels.reserve(series.points.size());
  for (const auto& point : series.points) {
    pixels.push_back(layout.mapping.ToPixel(point.x, point.y));
  }
  return pixels;
}

int Chart::HitTest(int series, Point position, Size size, const ChartMetrics& metrics) const {
  const Layout layout = ComputeLayout(size, metrics);
  const auto pixels = SeriesPixels(layout, Series(series));
  return HitTestLineSeries(pixels, PointF{static_cast<double>(position.x), static_cast<double>(position.y)});
}

PointF Chart::PointPixel(int series, int point, Size size, const ChartMetrics& metrics) const {
  const auto& p = Series(series).points.at(static_cast<std::size_t>(point));
  return ComputeLayout(size, metrics).mapping.ToPixel(p.x, p.y);
}

void Chart::Paint(ChartPainter& painter, Size client, const ChartStyle& style) const {
  // The painter serves as its own metrics, so the layout is measured with the fonts that draw it.
  const Layout layout = ComputeLayout(client, painter);
  const Rect& plot = layout.plot;
  const int width = client.width;
  const int height = client.height;
  painter.FillRectangle(Rect{0, 0, width, height}, style.background);
  painter.FillRectangle(plot, kBackWallColour);

  // Grid, ticks and labels.
  const int labelHeight = painter.LineHeight(kLabelFont);
  const int axisTitleHeight = painter.LineHeight(kAxisTitleFont);
  const int labelRoom = LeftLabelRoom(plot, width, leftCaption_.empty() ? 0 : axisTitleHeight);
  for (double value : layout.yScale.labels) {
    // Only the vertical result is used, so the 0 for x is a placeholder; the bottom axis does the
    // same with y.
    const int y = RoundPixel(layout.mapping.ToPixel(0, value).y);
    painter.Line({plot.Left(), y}, {plot.Right(), y}, kGridColour, LineStyle::kDot, style.lineWidth);
    // Ticks stop one pixel outside the frame and stay 1 wide whatever the style's line width is.
    painter.Line({plot.Left() - kTickLength, y}, {plot.Left() - 1, y}, kBlack, LineStyle::kSolid, 1);
    // The box runs from the chart's left edge to just before the tick, and right alignment makes
    // longer labels grow leftwards. With a label height of 13 and y at 100 it starts at 94,
    // centring the text on the grid line.
    const Rect box{0, y - labelHeight / 2, plot.Left() - kTickLength - kPartGap, labelHeight};
    painter.Text(box, TextAlign::kRightMiddle, kLabelFont, kBlack,
                 FitLabel(FormatTwoDecimalLabel(value, decimalSeparator_), kLabelFont, painter, labelRoom));
  }
  for (double value : layout.xScale.labels) {
    const int x = RoundPixel(layout.mapping.ToPixel(value, 0).x);
    painter.Line({x, plot.Top()}, {x, plot.Bottom()}, kGridColour, LineStyle::kDot, style.lineWidth);
    painter.Line({x, plot.Bottom() + 1}, {x, plot.Bottom() + kTickLength}, kBlack, LineStyle::kSolid, 1);
    // The box reaches 50 pixels to either side of the tick, so centred text sits under it: x at
    // 200 gives 150 to 250.
    const Rect box{x - 50, plot.Bottom() + 1 + kTickLength + kPartGap, 100, labelHeight};
    painter.Text(box, TextAlign::kCentreTop, kLabelFont, kBlack, FormatWholeLabel(value));
  }
  // Drawn after the grid, so the dotted lines that end on the frame do not show over it.
  painter.Outline(plot, kBlack, 1);

  // Axis titles.
  const int bottomTitleTop = plot.Bottom() + 1 + kTickLength + kPartGap + labelHeight + kPartGap;
  painter.Text(Rect{plot.Left(), bottomTitleTop, plot.width, axisTitleHeight}, TextAlign::kCentreTop,
               kAxisTitleFont, kBlack, bottomCaption_);
  if (!leftCaption_.empty()) {
    // Multiplying before dividing matters in whole numbers; dividing the percentage by 100 first
    // would give 0.
    const int titleLeft = width * kMarginLeftPercent / 100;
    const int titleMiddle = plot.Top() + plot.height / 2;  // whole pixels
    // The rectangle is relative to the turning point, and its width is the plot's height because
    // the text runs along that side. For a height of 201 it spans -100 to 100.
    painter.TextTurned({titleLeft, titleMiddle}, Rect{-plot.height / 2, 0, plot.height, axisTitleHeight},
                       TextAlign::kCentreTop, kAxisTitleFont, kBlack, leftCaption_);
  }

  // Title above and foot below, centred on the chart.
  const int titleHeight = painter.LineHeight(kTitleFont);
  int y = height * kMarginTopPercent / 100;
  for (const auto& line : title_) {
    painter.Text(Rect{0, y, width, titleHeight}, TextAlign::kCentreTop, kTitleFont, kTitleColour, line);
    y += titleHeight;
  }
  // The foot is anchored at the bottom margin, so its first line starts higher with each line
  // added: two lines of 16 pixels start 32 above the margin.
  y = height - height * kMarginBottomPercent / 100 - static_cast<int>(foot_.size()) * titleHeight;
  for (const auto& line : foot_) {
    painter.Text(Rect{0, y, width, titleHeight}, TextAlign::kCentreTop, kTitleFont, kTitleColour, line);
    y += titleHeight;
  }

  // Series: the last one added lies on top, markers over every line.
  painter.ClipTo(plot);
  for (const auto& series : series_) {
    const auto pixels = SeriesPixels(layout, series);
    // Starting at 1 pairs each point with its predecessor, so a series with no point or a single
    // one draws no line.
    for (std::size_t k = 1; k < pixels.size(); ++k) {
      // A segment takes the colour of the point it leads to. Without markers, the points' own
      // colours are ignored.
      const Colour colour = series.markers ? series.PointColour(k) : series.colour;
      painter.Line(Rounded(pixels[k - 1]), Rounded(pixels[k]), colour,
                   series.lineStyle == psDashDot ? LineStyle::kDashDot : LineStyle::kSolid, style.lineWidth);
    }
  }
  const int half = static_cast<int>(kMarkerHalfSize);
  // A second pass over all series, because drawing markers within the line loop would let later
  // lines cross earlier markers.
  for (std::size_t s = 0; s < series_.size(); ++s) {
    const auto& series = series_[s];
    if (!series.markers) continue;
    const auto pixels = SeriesPixels(layout, series);
    for (std::size_t k = 0; k < pixels.size(); ++k) {
      const bool highlighted =
          static_cast<int>(s) == highlightSeries_ && static_cast<int>(k) == highlightPoint_;
      // The side 2 * reach + 1 is odd, which keeps the marker centred on its pixel. If `half` were
      // 4, a plain marker would be 9 pixels wide and a highlighted one, with reach 6, 13.
      const int reach = half + (highlighted ? kHighlightGrowPixels : 0);
      const Point centre = Rounded(pixels[k]);
      painter.Marker(Rect{centre.x - reach, centre.y - reach, 2 * reach + 1, 2 * reach + 1},
                     series.PointColour(k), kBlack);
    }
  }
}

std::string FitLabel(std::string_view text, const ChartFont& font, const ChartMetrics& metrics, int room) {
  if (metrics.Advance(font, text) <= room) return std::string(text);
  return metrics.ElideRight(font, text, room);
}

// Drops one code point at a time from the right and measures the remainder together with the
// ellipsis, returning the first version that fits. If even the ellipsis is too wide for the room,
// the result is empty.
std::string ChartMetrics::ElideRight(const ChartFont& font, std::string_view text, int room) const {
  if (Advance(font, text) <= room) return std::string(text);
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  std::size_t end = text.size();
  while (end > 0) {
    // Back to the start of the code point before `end`.
    do {
      // UTF-8 continuation bytes have the form 10xxxxxx and are stepped over. For a final C3 A9,
      // `end` passes A9 and stops on C3, so both bytes are cut and no half character remains.
      --end;
    } while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    std::string cut(text.substr(0, end));
    cut += kEllipsis;
    if (Advance(font, cut) <= room) return cut;
  }
  return Advance(font, kEllipsis) <= room ? std::string(kEllipsis) : std::string();
}

}  // namespace telso::chart
