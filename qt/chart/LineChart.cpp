/*
 * Gives the toolkit-free chart a Qt face: texts go in as UTF-8 and come back as QStrings, and
 * sizes and points are repacked as the core's structs. ChartPicture owns the chart and its font
 * metrics and hands the same metrics to layout, hit testing and painting, so that a point is found
 * where it is drawn. LineChart wraps one ChartPicture: its setters change the picture and request
 * a repaint, and paintEvent later draws it at the widget's current size.
 */
#include "qt/chart/LineChart.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <string>
#include <vector>

namespace telso::chart {
namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

QStringList FromUtf8Lines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const auto& line : lines) list.append(QString::fromStdString(line));
  return list;
}

std::vector<std::string> Utf8Lines(const QStringList& lines) {
  std::vector<std::string> list;
  for (const auto& line : lines) list.push_back(Utf8(line));
  return list;
}

QChar RegionalDecimalPoint() {
  const QString point = QLocale::system().decimalPoint();
  return point.size() == 1 ? point.at(0) : QLatin1Char('.');
}

}  // namespace

ChartPicture::ChartPicture() { SetDecimalSeparator(RegionalDecimalPoint()); }

int ChartPicture::AddSeries(const QString& name, std::uint32_t colour, TLineStyle lineStyle, bool markers) {
  return chart_.AddSeries(Utf8(name), colour, lineStyle, markers);
}

void ChartPicture::ClearSeries(int index) { chart_.ClearSeries(index); }

void ChartPicture::AddPoint(int index, double x, double y, const QString& label, std::uint32_t colour) {
  chart_.AddPoint(index, x, y, Utf8(label), colour);
}

QString ChartPicture::PointLabel(int series, int point) const {
  return QString::fromStdString(chart_.PointLabel(series, point));
}

void ChartPicture::SetTitleLines(const QStringList& lines) { chart_.SetTitleLines(Utf8Lines(lines)); }

void ChartPicture::SetFootLines(const QStringList& lines) { chart_.SetFootLines(Utf8Lines(lines)); }

QStringList ChartPicture::TitleLines() const { return FromUtf8Lines(chart_.TitleLines()); }

QStringList ChartPicture::FootLines() const { return FromUtf8Lines(chart_.FootLines()); }

bool ChartPicture::SetBottomAxisCaption(const QString& caption) {
  return chart_.SetBottomAxisCaption(Utf8(caption));
}

void ChartPicture::SetLeftAxisCaption(const QString& caption) { chart_.SetLeftAxisCaption(Utf8(caption)); }

void ChartPicture::SetDecimalSeparator(QChar separator) {
  chart_.SetDecimalSeparator(Utf8(QString(separator)));
}

// The core holds the separator as a string, so an empty one is caught before at(0), which needs a
// character.
QChar ChartPicture::DecimalSeparator() const {
  const QString separator = QString::fromStdString(chart_.DecimalSeparator());
  return separator.isEmpty() ? QLatin1Char('.') : separator.at(0);
}

QStringList ChartPicture::LeftAxisLabels(QSize size) const {
  return FromUtf8Lines(chart_.LeftAxisLabels({size.width(), size.height()}, metrics_));
}

QRect ChartPicture::PlotRect(QSize size) const {
  return ToQRect(chart_.PlotRect({size.width(), size.height()}, metrics_));
}

// The answer holds only for the given size: it must be the size the chart was painted at, or the
// position is compared with points laid out elsewhere.
int ChartPicture::HitTest(int series, QPoint position, QSize size) const {
  return chart_.HitTest(series, {position.x(), position.y()}, {size.width(), size.height()}, metrics_);
}

QPointF ChartPicture::PointPixel(int series, int point, QSize size) const {
  return ToQPointF(chart_.PointPixel(series, point, {size.width(), size.height()}, metrics_));
}

void ChartPicture::Paint(QPainter& painter, QSize client, const ChartPaintStyle& style) const {
  // On a screen of more device pixels per pixel (a scaled desktop), lines
  // keep their width in pixels rather than thinning to one device pixel.
  // (The scale between the painter's own coordinates and the device's, so
  // that a rendering into a scaled image counts as well.)
  const qreal world = painter.worldTransform().m11();
  // Dividing takes the painter's own scaling out: with a world scale of 2 on a screen of ratio
  // 1.5, the device scale is 3 and 3 / 2 = 1.5. A quarter turn makes the world's m11 0, which
  // cannot be divided by and counts as ratio 1.
  const qreal ratio = world != 0 ? painter.deviceTransform().m11() / world : 1.0;
  // A pen of width 0 is one device pixel at any scale. At ratio 1.5 it becomes 1.0, at ratio 1 it
  // stays 0, and an explicit width passes unchanged.
  const qreal lineWidth = ratio > 1.0 && style.lineWidth == 0 ? 1.0 : style.lineWidth;
  QtChartPainter adaptor(painter, metrics_);
  chart_.Paint(adaptor, {client.width(), client.height()},
               ChartStyle{FromQColor(style.background), lineWidth});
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
  // Qt merges pending updates, so filling a series point by point does not paint once for each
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
  // The palette is read at each paint, so a changed window colour shows at the next one.
  picture_.Paint(painter, size(), ChartPaintStyle{palette().color(QPalette::Window), 0});
}

// Without mouse tracking, which QWidget leaves off by default, moves arrive only while a button is
// held.
void LineChart::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved(event->position().toPoint(), event->modifiers());
  QWidget::mouseMoveEvent(event);
}

void LineChart::leaveEvent(QEvent* event) {
  // Move events stop once the pointer is outside, so a highlight would otherwise stay on.
  SetHighlightedPoint(-1, -1);
  QWidget::leaveEvent(event);
}

}  // namespace telso::chart
