// The solving-time chart on Windows: the set-up and filling of the window's
// chart (as qt/export/ChartFill.h does for the Qt shells, with the same
// series, colours and texts) and its painting into a memory bitmap with the
// GDI painter, for the window's Save > Chart and the command-line tool.
//
// SetUpChart5sec gives an empty chart the four series (in the chart's
// order: the times with markers, the mean, mean + 2 SD and mean - 2 SD) and
// the axis titles; FillChart5sec clears every series and shows one record's
// analysis: the five points with their own colours and labels, the three
// reference lines, the title and the foot; the bottom axis title is not
// touched. decimalSeparator is the Windows-1251 byte the record's numbers
// were read with; the left axis labels show the same one.
//
// PaintChartBitmap draws any chart at a client size into a 32-bit DIB
// section of a memory DC and returns its pixels as a pfDevice bitmap (blue,
// green, red, 0), top row first. Throws std::bad_alloc when the bitmap or
// the DC cannot be had.
#pragma once

#include "core/analysis/AnalysisResult.h"
#include "core/chart/Chart.h"
#include "core/graphics/Bitmap.h"
#include "core/shell/HoverCaption.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <string_view>

namespace telso::win {

// The chart's series, in the chart's order.
inline constexpr int kSeries5sec = 0;
inline constexpr int kSeries5secAv = 1;
inline constexpr int kSeries5sec2Dp = 2;
inline constexpr int kSeries5sec2Dm = 3;

inline constexpr std::string_view kBottomAxisCaption = shell::kBottomAxisCaption;
inline constexpr std::string_view kLeftAxisCaption = "Время решения задач, сек [Mean+/-2SD]";

// The chart's size in the window.
inline constexpr int kChart5secWidth = 1023;
inline constexpr int kChart5secHeight = 369;

void SetUpChart5sec(chart::Chart& chart);
void FillChart5sec(chart::Chart& chart, const analysis::AnalysisResult& result, char decimalSeparator);

// The colour a chart control paints outside its plotting area: the
// system's face colour of dialogs and controls.
chart::Colour ChartWindowColour();

// fontQuality as for GdiChartPainter; a picture takes grey smoothing only.
std::unique_ptr<graphics::TBitmap> PaintChartBitmap(const chart::Chart& chart, chart::Size size,
                                                    const chart::ChartStyle& style,
                                                    BYTE fontQuality = ANTIALIASED_QUALITY);

// A record's chart, set up and filled, at the given size in the window colour.
std::unique_ptr<graphics::TBitmap> RenderChart5sec(const analysis::AnalysisResult& result,
                                                   char decimalSeparator,
                                                   chart::Size size = {kChart5secWidth, kChart5secHeight});

}  // namespace telso::win
