/*
 * Turns an analysis result into a four-series chart, either inside a widget or as a bare picture
 * painted into an image. The widget forms pass the work to the picture forms and then ask for a
 * repaint, and PaintChart5sec runs the same two steps on a picture of its own. Set-up has to come
 * before filling, because filling addresses the series by index.
 */
#include "qt/export/ChartFill.h"

#include "core/text/Cp1251.h"
#include "qt/chart/LineChart.h"
#include "qt/export/ChartExport.h"
#include "qt/export/Cp1251String.h"
#include "qt/export/ScreenCapture.h"

#include <QPainter>

#include <new>

#include <string>

namespace telso::exporting {
namespace {

// Every Windows-1251 byte has a code point in the basic plane.
QChar Cp1251Char(char byte) {
  // A plain char may be signed, so without the inner cast a byte such as 0xC0 would reach the
  // lookup as -64.
  return QChar(static_cast<char16_t>(text::Cp1251ToCodePoint(static_cast<unsigned char>(byte))));
}

}  // namespace

void SetUpChart5sec(chart::LineChart& chart) {
  SetUpChart5sec(chart.Picture());
  // update() only queues a repaint, so several changes made in one event-loop pass are painted
  // together.
  chart.update();
}

void FillChart5sec(chart::LineChart& chart, const analysis::AnalysisResult& result, char decimalSeparator) {
  FillChart5sec(chart.Picture(), result, decimalSeparator);
  chart.update();
}

void SetUpChart5sec(chart::ChartPicture& chart) {
  // The order of these calls has to match kSeries5sec to kSeries5sec2Dm (0 to 3), which
  // FillChart5sec uses as indexes.
  chart.AddSeries(QStringLiteral("Series5sec"), analysis::clRed, chart::psSolid, true);
  chart.AddSeries(QStringLiteral("Series5secAv"), analysis::clBlue, chart::psSolid, false);
  chart.AddSeries(QStringLiteral("Series5sec2Dp"), analysis::clReferenceBand, chart::psDashDot, false);
  chart.AddSeries(QStringLiteral("Series5sec2Dm"), analysis::clReferenceBand, chart::psDashDot, false);
  chart.SetBottomAxisCaption(kBottomAxisCaption);
  chart.SetLeftAxisCaption(kLeftAxisCaption);
}

void FillChart5sec(chart::ChartPicture& chart, const analysis::AnalysisResult& result,
                   char decimalSeparator) {
  // Without clearing first, a second record's points would join those of the record shown before.
  for (int i = 0; i < chart.SeriesCount(); ++i) chart.ClearSeries(i);
  for (const auto& point : result.points) {
    chart.AddPoint(kSeries5sec, point.x, point.y, FromCp1251(point.label), point.colour);
    // Each reference line gets one point at every x of the record, so it spans exactly the
    // measured range; five points lead to twenty AddPoint calls.
    chart.AddPoint(kSeries5secAv, point.x, result.reference.mean, {}, analysis::clNone);
    chart.AddPoint(kSeries5sec2Dp, point.x, result.reference.upper, {}, analysis::clNone);
    chart.AddPoint(kSeries5sec2Dm, point.x, result.reference.lower, {}, analysis::clNone);
  }
  chart.SetTitleLines({FromCp1251(result.title[0]), FromCp1251(result.title[1])});
  chart.SetFootLines({FromCp1251(result.foot)});
  chart.SetDecimalSeparator(Cp1251Char(decimalSeparator));
}

QColor ChartWindowColour() {
  chart::LineChart probe;
  // The probe is never shown, so its style has to be applied explicitly before the palette is
  // read.
  probe.ensurePolished();
  return probe.palette().color(QPalette::Window);
}

QImage PaintChart5sec(const analysis::AnalysisResult& result, char decimalSeparator, QSize size,
                      const QColor& windowColour) {
  chart::ChartPicture chart;
  SetUpChart5sec(chart);
  FillChart5sec(chart, result, decimalSeparator);
  // Paint covers every pixel, starting with the window colour.
  QImage pixels(size, QImage::Format_RGB32);
  // A picture the memory cannot hold is a null image, not an exception.
  if (pixels.isNull() && !size.isEmpty()) throw std::bad_alloc();
  QPainter painter(&pixels);
  chart.Paint(painter, size, chart::ChartPaintStyle{windowColour, 0});
  painter.end();
  return pixels;
}

std::unique_ptr<graphics::TBitmap> RenderChart5sec(const analysis::AnalysisResult& result,
                                                   char decimalSeparator, QSize size) {
  return BitmapFromImage(PaintChart5sec(result, decimalSeparator, size, ChartWindowColour()));
}

}  // namespace telso::exporting
