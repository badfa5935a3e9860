// The solving-time chart's set-up and filling, shared by the window and the
// tools that draw the chart without one, so that both show the same chart.
//
// SetUpChart5sec gives an empty chart the four series (in the chart's
// order: the times with markers, the mean, mean + 2 SD and mean - 2 SD) and
// the axis titles; FillChart5sec clears every series and shows one record's
// analysis: the five points with their own colours and labels, the three
// reference lines, the title and the foot. The bottom axis title is not
// touched by filling. RenderChart5sec draws a record's chart without a
// screen, as the window shows it, into a new pfDevice bitmap.
//
// The forms on chart::ChartPicture need no widget: PaintChart5sec may run in
// any thread (given the window colour, which ChartWindowColour() reads in
// the thread of the application object).
//
// decimalSeparator is the Windows-1251 byte the record's numbers were read
// with (as analysis::AnalyseRecord takes it); the left axis labels show the
// same one, so a chart never writes its numbers differently from the record.
// Nothing here throws except std::bad_alloc.
#pragma once

#include "core/analysis/AnalysisResult.h"
#include "core/graphics/Bitmap.h"
#include "core/shell/HoverCaption.h"
#include "qt/export/Utf8String.h"

#include <QSize>
#include <QString>

#include <memory>

#include <QColor>
#include <QImage>

namespace telso::chart {
class ChartPicture;
class LineChart;
}  // namespace telso::chart

namespace telso::exporting {

// The chart's series, in the chart's order.
inline constexpr int kSeries5sec = 0;
inline constexpr int kSeries5secAv = 1;
inline constexpr int kSeries5sec2Dp = 2;
inline constexpr int kSeries5sec2Dm = 3;

inline const QString kBottomAxisCaption = FromUtf8(shell::kBottomAxisCaption);
inline const QString kLeftAxisCaption = QStringLiteral("Время решения задач, сек [Mean+/-2SD]");

// The chart's size in the window.
inline constexpr int kChart5secWidth = 1023;
inline constexpr int kChart5secHeight = 369;

void SetUpChart5sec(chart::LineChart& chart);
void SetUpChart5sec(chart::ChartPicture& chart);

void FillChart5sec(chart::LineChart& chart, const analysis::AnalysisResult& result, char decimalSeparator);
void FillChart5sec(chart::ChartPicture& chart, const analysis::AnalysisResult& result, char decimalSeparator);

// The colour the chart widget paints outside its plotting area.
QColor ChartWindowColour();

// A record's chart, set up and filled, painted into a new RGB32 picture;
// throws std::bad_alloc when the picture does not fit in memory.
QImage PaintChart5sec(const analysis::AnalysisResult& result, char decimalSeparator, QSize size,
                      const QColor& windowColour);

std::unique_ptr<graphics::TBitmap> RenderChart5sec(const analysis::AnalysisResult& result,
                                                   char decimalSeparator,
                                                   QSize size = {kChart5secWidth, kChart5secHeight});

}  // namespace telso::exporting
