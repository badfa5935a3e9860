// The solving-time chart's set-up and filling, shared by the window and the
// tools that draw the chart without one, so that both show the same chart.
//
// SetUpChart5sec gives an empty chart the four series (in the chart's
// order: the times with markers, the mean, mean + 2 SD and mean - 2 SD) and
// the axis titles; FillChart5sec clears every series and shows one record's
// analysis: the five points with their own colours and labels, the three
// reference lines, the title and the foot. The bottom axis title is not
// touched by filling. RenderChart5sec draws a record's chart without a
// screen, as the window shows it, into a new pfDevice bitmap. Nothing here
// throws except std::bad_alloc.
//
// Kept in the header: the chart widget's library is linked by each program
// that draws the chart, not by the export library.
#pragma once

#include "analysis/AnalysisResult.h"
#include "export/ChartExport.h"
#include "platform/chart/LineChart.h"
#include "platform/text/Cp1251.h"

#include <QString>

#include <memory>
#include <string>

namespace telso::exporting {

// The chart's series, in the chart's order.
inline constexpr int kSeries5sec = 0;
inline constexpr int kSeries5secAv = 1;
inline constexpr int kSeries5sec2Dp = 2;
inline constexpr int kSeries5sec2Dm = 3;

inline const QString kBottomAxisCaption = QStringLiteral("Номер задачи");
inline const QString kLeftAxisCaption = QStringLiteral("Время решения задач, сек [Mean+/-2SD]");

// The chart's size in the window.
inline constexpr int kChart5secWidth = 1023;
inline constexpr int kChart5secHeight = 369;

namespace detail {
inline QString FromCp1251(const std::string& bytes) {
  return QString::fromStdString(text::Cp1251ToUtf8(bytes));
}
}  // namespace detail

inline void SetUpChart5sec(chart::LineChart& chart) {
  chart.AddSeries(QStringLiteral("Series5sec"), analysis::clRed, chart::psSolid, true);
  chart.AddSeries(QStringLiteral("Series5secAv"), analysis::clBlue, chart::psSolid, false);
  chart.AddSeries(QStringLiteral("Series5sec2Dp"), analysis::clReferenceBand, chart::psDashDot, false);
  chart.AddSeries(QStringLiteral("Series5sec2Dm"), analysis::clReferenceBand, chart::psDashDot, false);
  chart.SetBottomAxisCaption(kBottomAxisCaption);
  chart.SetLeftAxisCaption(kLeftAxisCaption);
}

inline void FillChart5sec(chart::LineChart& chart, const analysis::AnalysisResult& result) {
  for (int i = 0; i < chart.SeriesCount(); ++i) chart.ClearSeries(i);
  for (const auto& point : result.points) {
    chart.AddPoint(kSeries5sec, point.x, point.y, detail::FromCp1251(point.label), point.colour);
    chart.AddPoint(kSeries5secAv, point.x, result.reference.mean, {}, analysis::clNone);
    chart.AddPoint(kSeries5sec2Dp, point.x, result.reference.upper, {}, analysis::clNone);
    chart.AddPoint(kSeries5sec2Dm, point.x, result.reference.lower, {}, analysis::clNone);
  }
  chart.SetTitleLines({detail::FromCp1251(result.title[0]), detail::FromCp1251(result.title[1])});
  chart.SetFootLines({detail::FromCp1251(result.foot)});
}

inline std::unique_ptr<graphics::TBitmap> RenderChart5sec(const analysis::AnalysisResult& result,
                                                         QSize size = {kChart5secWidth,
                                                                       kChart5secHeight}) {
  chart::LineChart chart;
  SetUpChart5sec(chart);
  FillChart5sec(chart, result);
  return RenderWidgetBitmap(chart, size);
}

}  // namespace telso::exporting
