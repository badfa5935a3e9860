// Chart5sec on Windows: the solving-time chart (core/chart) as a
// child window of its own class, painted by the GDI painter.
//
// The form hands it the analysis of a record (SetData, which fills the
// chart as Chart5sec.h does for the command-line tool) and asks it whether
// a point lies in the plotting rectangle, which task's point is under it
// and that point's label; the chart lays itself out, hit-tests and paints
// with the metrics of one painter, so the hit test finds what is seen. The
// bottom axis title is also the window's text, so it is what assistive
// tools read. The marker under the pointer is drawn larger (SetHighlight).
//
// The chart is laid out at 96 pixels per inch: at another density its
// client size is scaled down to that, and the picture scaled up into the
// window. Text is drawn without smoothing, so the picture keeps a few
// colours and a snapshot of the screen reduces to 256 colours without loss.
#pragma once

#include "core/analysis/AnalysisResult.h"
#include "core/chart/Chart.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>

namespace telso::win {

inline constexpr wchar_t kChartClassName[] = L"TChart";

class ChartView {
 public:
  // Registers the window class once per process.
  static void Register(HINSTANCE instance);
  // Creates the chart window; the object belongs to the window and goes with it.
  static ChartView* Create(HWND parent, int id, const RECT& bounds);

  HWND Handle() const { return window_; }
  const chart::Chart& Chart() const { return chart_; }

  // Replaces every point, the title and the foot; the bottom axis title
  // stays as it is.
  void SetData(const analysis::AnalysisResult& result, char decimalSeparator);
  // Sizes and fonts follow the window's pixels per inch (96 as designed).
  void SetDpi(int dpi);

  // UTF-8. Repaints only when the text changes.
  const std::string& BottomAxisCaption() const { return chart_.BottomAxisCaption(); }
  void SetBottomAxisCaption(const std::string& caption);
  // The task point drawn larger, -1 for none; repaints only on a change.
  void SetHighlight(int point);

  // Whether a client point lies in the rectangle enclosed by the axes.
  bool InPlotRectangle(POINT at) const;
  // The index of the task point whose marker, or the segment to the next
  // point, is under `at` (client coordinates); -1 for none.
  int HitTest(POINT at) const;
  // UTF-8.
  const std::string& PointLabel(int index) const;

  // Mouse moves over the chart (client coordinates) and the mouse leaving it.
  std::function<void(POINT)> onMouseMove;
  std::function<void()> onMouseLeave;

 private:
  explicit ChartView(HWND window);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The client size the chart is laid out at, and a client point in it.
  chart::Size LayoutSize() const;
  chart::Point LayoutPoint(POINT at) const;
  void Paint(HDC dc, const RECT& client) const;

  HWND window_;
  int dpi_ = 96;
  bool trackingLeave_ = false;
  chart::Chart chart_;
};

}  // namespace telso::win
