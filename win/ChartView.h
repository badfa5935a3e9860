// Chart5sec on Windows: the solving-time chart as a child window of its own
// class, painted with GDI.
//
// The form hands it the analysis of a record (SetData) and asks it for the
// plotting rectangle, the hit test of the task series and the labels of its
// points; it paints itself on WM_PAINT and can paint into any device context
// of a given size (Paint), which is all the form needs of it. The bottom
// axis title is also the window's text, so it is what assistive tools read.
//
// What it draws: a white chart with the two title lines and the foot in
// Arial 15 px blue, the axis titles in Arial 13 px black (the left one turned
// by 90 degrees), whole-number labels on the bottom axis and two-decimal ones
// (regional separator) on the left axis with dotted grid lines, the mean in
// blue, mean +/- 2 SD dash-dotted in dark purple, and the task times as a
// line with square markers, each marker and the segment leading to it in the
// point's colour. Text is drawn without smoothing, so the picture keeps a
// few colours and a snapshot reduces to 256 colours without loss.
#pragma once

#include "core/analysis/AnalysisResult.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace telso::win {

inline constexpr wchar_t kChartClassName[] = L"TChart";
inline constexpr wchar_t kBottomAxisCaption[] = L"Номер задачи";
inline constexpr wchar_t kLeftAxisCaption[] = L"Время решения задач, сек [Mean+/-2SD]";

class ChartView {
 public:
  struct Point {
    double x = 0;
    double y = 0;
    COLORREF colour = 0;
    std::wstring label;
  };

  // Registers the window class once per process.
  static void Register(HINSTANCE instance);
  // Creates the chart window; the object belongs to the window and goes with it.
  static ChartView* Create(HWND parent, int id, const RECT& bounds);

  HWND Handle() const { return window_; }

  // Replaces every point, the title and the foot.
  void SetData(const analysis::AnalysisResult& result, char decimalSeparator);
  // Sizes and fonts follow the window's pixels per inch (96 as designed).
  void SetDpi(int dpi);

  const std::wstring& BottomAxisCaption() const { return bottomCaption_; }
  // Repaints only when the text changes.
  void SetBottomAxisCaption(const std::wstring& caption);

  // The rectangle enclosed by the axes, in client coordinates.
  RECT PlotRect() const;
  // The index of the task point whose marker, or the segment to the next
  // point, is under `at` (client coordinates); -1 for none.
  int HitTest(POINT at) const;
  const std::wstring& PointLabel(int index) const {
    return points_.at(static_cast<std::size_t>(index)).label;
  }
  int PointCount() const { return static_cast<int>(points_.size()); }

  // Paints the whole chart into dc, whose origin is the chart's top left,
  // in logical units of the dc's mapping mode, sized as at `dpi` pixels per
  // inch (the window's own by default).
  // A picture of the record rather than of the window (printed pages)
  // shows the bottom axis title the chart starts with, not the hover's.
  void Paint(HDC dc, int width, int height) const { Paint(dc, width, height, dpi_, true); }
  void Paint(HDC dc, int width, int height, int dpi, bool withHoverCaption) const;

  // Mouse moves over the chart (client coordinates) and the mouse leaving it.
  std::function<void(POINT)> onMouseMove;
  std::function<void()> onMouseLeave;

 private:
  struct Layout;

  explicit ChartView(HWND window) : window_(window) {}
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  Layout MakeLayout(HDC dc, int width, int height, int dpi) const;
  static int Scaled(int pixels, int dpi) { return ::MulDiv(pixels, dpi, 96); }
  SIZE ClientSize() const;

  HWND window_;
  int dpi_ = 96;
  bool trackingLeave_ = false;
  std::vector<Point> points_;                     // the task times, ascending x
  std::array<std::vector<double>, 3> reference_;  // mean, mean + 2 SD, mean - 2 SD at x = 1, 2, ...
  std::array<std::wstring, 2> title_;
  std::wstring foot_;
  std::wstring bottomCaption_ = kBottomAxisCaption;
  char decimalSeparator_ = ',';
};

}  // namespace telso::win
