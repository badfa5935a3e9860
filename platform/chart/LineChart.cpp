#include "platform/chart/LineChart.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace telso::chart {
namespace {

constexpr int kLabelPixelSize = 11;
constexpr int kTitlePixelSize = 15;
constexpr int kAxisTitlePixelSize = 13;
constexpr std::uint32_t kTitleColour = 0xFF0000;  // clBlue
const QColor kGridColour(192, 192, 192);
const QColor kBackWallColour(Qt::white);

// Sized in pixels rather than points, so text heights in the layout do not depend on the
// resolution of the device painted on. The style hint steers Qt to a sans-serif substitute where
// Arial is absent.
QFont ArialFont(int pixelSize) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}

// FormatTwoDecimalLabel swaps in a single QChar, so a separator of another length cannot be used.
QChar RegionalDecimalPoint() {
  const QString point = QLocale::system().decimalPoint();
  return point.size() == 1 ? point.at(0) : QLatin1Char('.');
}

}  // namespace

// Red sits in the lowest byte: 0xFF0000 gives red 0, green 0, blue 255. The top byte is dropped,
// so kDefaultColour would come out white; resolve it through PointColour first.
QColor ToQColor(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

std::uint32_t LineSeries::PointColour(std::size_t index) const {
  const std::uint32_t own = points.at(index).colour;
  return own == kDefaultColour ? colour : own;
}

ChartPicture::ChartPicture()
    : titleFont_(ArialFont(kTitlePixelSize)),
      axisTitleFont_(ArialFont(kAxisTitlePixelSize)),
      labelFont_(ArialFont(kLabelPixelSize)),
      decimalSeparator_(RegionalDecimalPoint()) {}

// The returned index stays valid for the picture's lifetime, as series are appended and never
// removed; ClearSeries drops the points alone.
int ChartPicture::AddSeries(const QString& name, std::uint32_t colour, TLineStyle lineStyle, bool markers) {
  series_.push_back(LineSeries{name, colour, lineStyle, markers, {}});
  return SeriesCount() - 1;
}

const LineSeries& ChartPicture::Series(int index) const {
  // A negative index becomes a huge unsigned value in the cast, so at() throws for it as it does
  // for one past the end.
  return series_.at(static_cast<std::size_t>(index));
}

void ChartPicture::ClearSeries(int index) { series_.at(static_cast<std::size_t>(index)).points.clear(); }

void ChartPicture::AddPoint(int index, double x, double y, const QString& label, std::uint32_t colour) {
  auto& points = series_.at(static_cast<std::size_t>(index)).points;
  // With X values 1, 2, 2, 3, a new 2 goes to index 3, behind its equals. Points after the
  // insertion move up by one, so point indices held by a caller may then name another point.
  const auto place = std::upper_bound(points.begin(), points.end(), x,
                                      [](double value, const ChartPoint& p) { return value < p.x; });
  points.insert(place, ChartPoint{x, y, label, colour});
}

QString ChartPicture::PointLabel(int series, int point) const {
  return Series(series).points.at(static_cast<std::size_t>(point)).label;
}

void ChartPicture::SetTitleLines(const QStringList& lines) { title_ = lines; }

void ChartPicture::SetFootLines(const QStringList& lines) { foot_ = lines; }

bool ChartPicture::SetBottomAxisCaption(const QString& caption) {
  if (caption == bottomCaption_) return false;
  bottomCaption_ = caption;
  return true;
}

void ChartPicture::SetLeftAxisCaption(const QString& caption) { leftCaption_ = caption; }

void ChartPicture::SetDecimalSeparator(QChar separator) { decimalSeparator_ = separator; }

// The size matters because the label step follows from the height of the plotting rectangle: a
// taller chart may get more labels.
QStringList ChartPicture::LeftAxisLabels(QSize size) const {
  QStringList labels;
  for (double value : ComputeLayout(size).yScale.labels) {
    labels.append(FormatTwoDecimalLabel(value, decimalSeparator_));
  }
  return labels;
}

ChartPicture::Layout ChartPicture::ComputeLayout(QSize size) const {
  // The ranges start inverted, at +infinity to -infinity. If there are no points they stay so, and
  // ComputeAxisScale then falls back to a range around zero, -1 to 1.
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
    // An empty series with markers reserves no room, as it has no marker to keep clear of the
    // frame.
    markers = markers || (series.markers && !series.points.empty());
  }
  const int inflate = markers ? kMarkerInflatePixels : 0;

  const QFontMetrics titleMetrics(titleFont_);
  const QFontMetrics axisTitleMetrics(axisTitleFont_);
  const QFontMetrics labelMetrics(labelFont_);
  ChartFrame frame;
  frame.client = size;
  frame.titleHeight = static_cast<int>(title_.size()) * titleMetrics.height();
  frame.footHeight = static_cast<int>(foot_.size()) * titleMetrics.height();
  frame.leftTitleHeight = leftCaption_.isEmpty() ? 0 : axisTitleMetrics.height();
  frame.bottomTitleHeight = bottomCaption_.isEmpty() ? 0 : axisTitleMetrics.height();
  // Room for the bottom labels is reserved unconditionally, unlike that for the titles, which
  // takes no space when the caption is empty.
  frame.bottomLabelHeight = labelMetrics.height();

  // The mapping puts the range ends on the first and last pixel of the
  // rectangle, so the range spans one pixel less than the rectangle's size.
  const int leftSpacing = 2 * labelMetrics.height();
  auto yScaleFor = [&](const QRect& plot) {
    return ComputeAxisScale(yMin, yMax, plot.height() - 1, inflate, leftSpacing, 0);
  };
  // The left labels' width depends on the value range, which depends on the
  // rectangle's height only: a first pass without labels gives the range.
  AxisScale yScale = yScaleFor(PlotRectangle(frame));
  int widest = 0;
  for (double value : yScale.labels) {
    widest =
        std::max(widest, labelMetrics.horizontalAdvance(FormatTwoDecimalLabel(value, decimalSeparator_)));
  }
  // The label width moves the rectangle's left edge but not its height, so the second pass below
  // yields the same value labels that were measured here.
  frame.leftLabelWidth = widest;

  Layout layout;
  layout.plot = PlotRectangle(frame);
  layout.yScale = yScaleFor(layout.plot);
  const int bottomSpacing = labelMetrics.horizontalAdvance(QStringLiteral("0000")) + 8;
  // The minimum step of 1 matches the whole-number labels: values 0.5, 1, 1.5 and 2 would print as
  // 1, 1, 2, 2.
  layout.xScale = ComputeAxisScale(xMin, xMax, layout.plot.width() - 1, inflate, bottomSpacing, 1);
  layout.mapping = DataMapping{layout.plot, layout.xScale.minimum, layout.xScale.maximum,
                               layout.yScale.minimum, layout.yScale.maximum};
  return layout;
}

QRect ChartPicture::PlotRect(QSize size) const { return ComputeLayout(size).plot; }

// Gives one pixel position per point in the same order, so an index into the result is also the
// point's index; HitTest and Paint rely on this.
std::vector<QPointF> ChartPicture::SeriesPixels(const Layout& layout, const LineSeries& series) const {
  std::vector<QPointF> pixels;
  pixels.reserve(series.points.size());
  for (const auto& point : series.points) {
    pixels.push_back(layout.mapping.ToPixel(point.x, point.y));
  }
  return pixels;
}

// When the position is on a segment rather than a marker, the result is the segment's starting
// point. The marker squares are tested even for a series drawn without markers.
int ChartPicture::HitTest(int series, QPoint position, QSize size) const {
  const Layout layout = ComputeLayout(size);
  const auto pixels = SeriesPixels(layout, Series(series));
  return HitTestLineSeries(pixels, QPointF(position));
}

QPointF ChartPicture::PointPixel(int series, int point, QSize size) const {
  const auto& p = Series(series).points.at(static_cast<std::size_t>(point));
  return ComputeLayout(size).mapping.ToPixel(p.x, p.y);
}

bool ChartPicture::SetHighlightedPoint(int series, int point) {
  // A negative value in either argument clears both, so "none" has a single form and clearing
  // twice reports no change. Indices too large are stored as they are; Paint finds no marker that
  // matches them.
  if (series < 0 || point < 0) series = point = -1;
  if (series == highlightSeries_ && point == highlightPoint_) return false;
  highlightSeries_ = series;
  highlightPoint_ = point;
  return true;
}

void ChartPicture::Paint(QPainter& painter, QSize client, const ChartPaintStyle& givenStyle) const {
  // On a screen of more device pixels per pixel (a scaled desktop), lines
  // keep their width in pixels rather than thinning to one device pixel.
  // (The scale between the painter's own coordinates and the device's, so
  // that a rendering into a scaled image counts as well.)
  const qreal world = painter.worldTransform().m11();
  const qreal ratio = world != 0 ? painter.deviceTransform().m11() / world : 1.0;
  ChartPaintStyle style = givenStyle;
  if (ratio > 1.0 && style.lineWidth == 0) style.lineWidth = 1.0;
  const Layout layout = ComputeLayout(client);
  const QRect& plot = layout.plot;
  const int width = client.width();
  const int height = client.height();
  painter.save();
  painter.fillRect(QRect(QPoint(0, 0), client), style.background);
  painter.fillRect(plot, kBackWallColour);

  // Grid, ticks and labels.
  painter.setFont(labelFont_);
  const QFontMetrics labelMetrics(labelFont_);
  const QFontMetrics axisTitleMetrics(axisTitleFont_);
  const int labelRoom = LeftLabelRoom(plot, width, leftCaption_.isEmpty() ? 0 : axisTitleMetrics.height());
  for (double value : layout.yScale.labels) {
    const int y = qRound(layout.mapping.ToPixel(0, value).y());
    painter.setPen(QPen(kGridColour, style.lineWidth, Qt::DotLine));
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(Qt::black);
    painter.drawLine(plot.left() - kTickLength, y, plot.left() - 1, y);
    const QRect box(0, y - labelMetrics.height() / 2, plot.left() - kTickLength - kPartGap,
                    labelMetrics.height());
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                     FitLabel(FormatTwoDecimalLabel(value, decimalSeparator_), labelMetrics, labelRoom));
  }
  for (double value : layout.xScale.labels) {
    const int x = qRound(layout.mapping.ToPixel(value, 0).x());
    painter.setPen(QPen(kGridColour, style.lineWidth, Qt::DotLine));
    painter.drawLine(x, plot.top(), x, plot.bottom());
    painter.setPen(Qt::black);
    painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + kTickLength);
    const QRect box(x - 50, plot.bottom() + 1 + kTickLength + kPartGap, 100, labelMetrics.height());
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, FormatWholeLabel(value));
  }
  painter.setPen(Qt::black);
  painter.drawRect(plot.adjusted(0, 0, -1, -1));

  // Axis titles.
  painter.setFont(axisTitleFont_);
  const int bottomTitleTop = plot.bottom() + 1 + kTickLength + kPartGap + labelMetrics.height() + kPartGap;
  painter.drawText(QRect(plot.left(), bottomTitleTop, plot.width(), axisTitleMetrics.height()),
                   Qt::AlignHCenter | Qt::AlignTop, bottomCaption_);
  if (!leftCaption_.isEmpty()) {
    painter.save();
    const int titleLeft = width * kMarginLeftPercent / 100;
    const int titleMiddle = plot.top() + plot.height() / 2;  // whole pixels
    painter.translate(titleLeft, titleMiddle);
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), axisTitleMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, leftCaption_);
    painter.restore();
  }

  // Title above and foot below, centred on the chart.
  painter.setFont(titleFont_);
  painter.setPen(ToQColor(kTitleColour));
  const QFontMetrics titleMetrics(titleFont_);
  int y = height * kMarginTopPercent / 100;
  for (const auto& line : title_) {
    painter.drawText(QRect(0, y, width, titleMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
    y += titleMetrics.height();
  }
  y = height - height * kMarginBottomPercent / 100 - static_cast<int>(foot_.size()) * titleMetrics.height();
  for (const auto& line : foot_) {
    painter.drawText(QRect(0, y, width, titleMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
    y += titleMetrics.height();
  }

  // Series: the last one added lies on top, markers over every line.
  painter.setClipRect(plot, Qt::IntersectClip);
  for (const auto& series : series_) {
    const auto pixels = SeriesPixels(layout, series);
    for (std::size_t k = 1; k < pixels.size(); ++k) {
      const std::uint32_t colour = series.markers ? series.PointColour(k) : series.colour;
      QPen pen(ToQColor(colour), style.lineWidth,
               series.lineStyle == psDashDot ? Qt::DashDotLine : Qt::SolidLine);
      painter.setPen(pen);
      painter.drawLine(pixels[k - 1].toPoint(), pixels[k].toPoint());
    }
  }
  const int half = static_cast<int>(kMarkerHalfSize);
  for (std::size_t s = 0; s < series_.size(); ++s) {
    const auto& series = series_[s];
    if (!series.markers) continue;
    const auto pixels = SeriesPixels(layout, series);
    for (std::size_t k = 0; k < pixels.size(); ++k) {
      const bool highlighted =
          static_cast<int>(s) == highlightSeries_ && static_cast<int>(k) == highlightPoint_;
      const int reach = half + (highlighted ? kHighlightGrowPixels : 0);
      const QPoint centre = pixels[k].toPoint();
      const QRect marker(centre.x() - reach, centre.y() - reach, 2 * reach + 1, 2 * reach + 1);
      // The outline as a filled square under the fill: both are then
      // rounded alike, so on a scaled screen the fill neither sticks out of
      // the outline nor leaves a gap inside it.
      painter.fillRect(marker, Qt::black);
      painter.fillRect(marker.adjusted(1, 1, -1, -1), ToQColor(series.PointColour(k)));
    }
  }
  painter.restore();
}

LineChart::LineChart(QWidget* parent) : QWidget(parent) {}

int LineChart::AddSeries(const QString& name, std::uint32_t colour, TLineStyle lineStyle, bool markers) {
  const int index = picture_.AddSeries(name, colour, lineStyle, markers);
  update();
  return index;
}

void LineChart::ClearSeries(int index) {
  picture_.ClearSeries(index);
  update();
}

void LineChart::AddPoint(int index, double x, double y, const QString& label, std::uint32_t colour) {
  picture_.AddPoint(index, x, y, label, colour);
  // Qt merges pending update() calls, so adding many points in a row does not paint once per
  // point.
  update();
}

void LineChart::SetTitleLines(const QStringList& lines) {
  picture_.SetTitleLines(lines);
  update();
}

void LineChart::SetFootLines(const QStringList& lines) {
  picture_.SetFootLines(lines);
  update();
}

void LineChart::SetBottomAxisCaption(const QString& caption) {
  if (picture_.SetBottomAxisCaption(caption)) update();
}

void LineChart::SetLeftAxisCaption(const QString& caption) {
  picture_.SetLeftAxisCaption(caption);
  update();
}

void LineChart::SetDecimalSeparator(QChar separator) {
  picture_.SetDecimalSeparator(separator);
  update();
}

void LineChart::SetHighlightedPoint(int series, int point) {
  if (picture_.SetHighlightedPoint(series, point)) update();
}

void LineChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The background comes from the widget's palette at paint time, so the chart follows the window
  // colour.
  picture_.Paint(painter, size(), ChartPaintStyle{palette().color(QPalette::Window), 0});
}

void LineChart::mouseMoveEvent(QMouseEvent* event) {
  // The position is in the widget's client coordinates, the same ones HitTest takes.
  emit mouseMoved(event->position().toPoint(), event->modifiers());
  QWidget::mouseMoveEvent(event);
}

void LineChart::leaveEvent(QEvent* event) {
  // Repaints only if a marker was highlighted, since clearing an already clear highlight counts as
  // no change.
  SetHighlightedPoint(-1, -1);
  QWidget::leaveEvent(event);
}

}  // namespace telso::chart
