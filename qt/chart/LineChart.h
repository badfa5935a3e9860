// The line chart on Qt: the chart of core/chart painted with
// QPainter, as a widget and away from one.
//
// Layout and content are those of chart::Chart (core/chart/Chart.h);
// here texts are QStrings and geometry Qt's, measured with QFontMetrics of
// the chart's fonts. Colours are in the platform encoding 0x00BBGGRR;
// clNone stands for the series' own colour.
//
// The widget's setters store and schedule a repaint; only paintEvent paints
// the widget. ChartPicture::Paint draws the same chart on any painter (a
// printer, a PDF page, a picture in a worker thread) as the widget would show
// it at a given size. Nothing here throws except std::out_of_range for a bad
// series or point index.
#pragma once

#include "core/chart/Chart.h"
#include "qt/chart/QtChartPainter.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QPainter;

namespace telso::chart {

// Whether a client point lies in the plotting rectangle, the left and top
// edges inside, the right and bottom edges outside.
inline bool InPlotRectangle(const QRect& plot, QPoint point) {
  return InPlotRectangle(FromQRect(plot), Point{point.x(), point.y()});
}

// How the chart is painted away from its widget.
struct ChartPaintStyle {
  QColor background;    // around the plotting rectangle
  qreal lineWidth = 0;  // of the grid and the series lines; 0: one device pixel
};

// The chart's content and its painting without a widget: it can be filled
// and painted on any QPainter, a QImage in a worker thread included. Sizes
// are the client size the chart is laid out for.
class ChartPicture {
 public:
  ChartPicture();

  int AddSeries(const QString& name, std::uint32_t colour, TLineStyle lineStyle, bool markers);
  int SeriesCount() const { return chart_.SeriesCount(); }
  const LineSeries& Series(int index) const { return chart_.Series(index); }

  void ClearSeries(int index);
  // Inserts after every point with an X not above x, so X stays ascending.
  void AddPoint(int index, double x, double y, const QString& label, std::uint32_t colour);
  QString PointLabel(int series, int point) const;

  void SetTitleLines(const QStringList& lines);
  void SetFootLines(const QStringList& lines);
  QStringList TitleLines() const;
  QStringList FootLines() const;

  // Whether the caption changed.
  bool SetBottomAxisCaption(const QString& caption);
  QString BottomAxisCaption() const { return QString::fromStdString(chart_.BottomAxisCaption()); }
  void SetLeftAxisCaption(const QString& caption);

  // The decimal separator of the left axis labels; until set, the regional
  // one (a full stop where the regional one is not a single character).
  void SetDecimalSeparator(QChar separator);
  QChar DecimalSeparator() const;
  // The left axis labels as drawn, bottom to top.
  QStringList LeftAxisLabels(QSize size) const;

  // The rectangle enclosed by the axes.
  QRect PlotRect(QSize size) const;
  // Index of the point of `series` under a client point, or -1.
  int HitTest(int series, QPoint position, QSize size) const;
  // Where a point is drawn.
  QPointF PointPixel(int series, int point, QSize size) const;

  // The marker under the pointer, drawn kHighlightGrowPixels larger on each
  // side; -1 for none. Whether it changed.
  bool SetHighlightedPoint(int series, int point) { return chart_.SetHighlightedPoint(series, point); }
  int HighlightedSeries() const { return chart_.HighlightedSeries(); }
  int HighlightedPoint() const { return chart_.HighlightedPoint(); }
  static constexpr int kHighlightGrowPixels = Chart::kHighlightGrowPixels;

  // The chart as it shows at the client size `client`, painted with the
  // painter's origin as the client origin; the painter's state is kept.
  void Paint(QPainter& painter, QSize client, const ChartPaintStyle& style) const;

  // The chart itself, toolkit-free, and the metrics it is laid out with.
  const Chart& Core() const { return chart_; }
  const QtChartMetrics& Metrics() const { return metrics_; }

 private:
  Chart chart_;
  QtChartMetrics metrics_;
};

// The chart as a widget: a ChartPicture painted at the widget's size.
class LineChart : public QWidget {
  Q_OBJECT

 public:
  explicit LineChart(QWidget* parent = nullptr);

  int AddSeries(const QString& name, std::uint32_t colour, TLineStyle lineStyle, bool markers);
  int SeriesCount() const { return picture_.SeriesCount(); }
  const LineSeries& Series(int index) const { return picture_.Series(index); }

  void ClearSeries(int index);
  void AddPoint(int index, double x, double y, const QString& label, std::uint32_t colour);
  QString PointLabel(int series, int point) const { return picture_.PointLabel(series, point); }

  void SetTitleLines(const QStringList& lines);
  void SetFootLines(const QStringList& lines);
  QStringList TitleLines() const { return picture_.TitleLines(); }
  QStringList FootLines() const { return picture_.FootLines(); }

  // Repaints only when the caption changes.
  void SetBottomAxisCaption(const QString& caption);
  QString BottomAxisCaption() const { return picture_.BottomAxisCaption(); }
  void SetLeftAxisCaption(const QString& caption);

  void SetDecimalSeparator(QChar separator);
  QChar DecimalSeparator() const { return picture_.DecimalSeparator(); }
  QStringList LeftAxisLabels() const { return picture_.LeftAxisLabels(size()); }

  // In client coordinates.
  QRect PlotRect() const { return picture_.PlotRect(size()); }
  int HitTest(int series, QPoint position) const { return picture_.HitTest(series, position, size()); }
  QPointF PointPixel(int series, int point) const { return picture_.PointPixel(series, point, size()); }

  void Paint(QPainter& painter, QSize client, const ChartPaintStyle& style) const {
    picture_.Paint(painter, client, style);
  }

  // Cleared when the pointer leaves the chart.
  void SetHighlightedPoint(int series, int point);
  int HighlightedSeries() const { return picture_.HighlightedSeries(); }
  int HighlightedPoint() const { return picture_.HighlightedPoint(); }
  static constexpr int kHighlightGrowPixels = ChartPicture::kHighlightGrowPixels;

  // The content itself; whoever changes it calls update() afterwards.
  ChartPicture& Picture() { return picture_; }
  const ChartPicture& Picture() const { return picture_; }

 signals:
  void mouseMoved(QPoint position, Qt::KeyboardModifiers modifiers);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  ChartPicture picture_;
};

}  // namespace telso::chart
