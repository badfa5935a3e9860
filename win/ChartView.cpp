#include "win/ChartView.h"

#include "win/WinText.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace telso::win {
namespace {

// Sizes at 96 pixels per inch.
constexpr int kTitleFontHeight = 15;
constexpr int kAxisTitleFontHeight = 13;
constexpr int kLabelFontHeight = 11;
constexpr int kMarkerHalf = 4;    // a marker is 2 * 4 + 1 pixels square
constexpr int kHitTolerance = 3;  // pixels beside a marker or a segment
constexpr int kTickLength = 4;
constexpr int kGap = 4;
constexpr int kMarginPercentX = 1;  // of the width, left and right
constexpr int kMarginPercentY = 2;  // of the height, top and bottom

constexpr COLORREF kTitleColour = analysis::clBlue;
constexpr COLORREF kGridColour = RGB(128, 128, 128);
constexpr COLORREF kSeriesColours[3] = {analysis::clBlue, analysis::clReferenceBand,
                                        analysis::clReferenceBand};

class Gdi {
 public:
  explicit Gdi(HGDIOBJ object) : object_(object) {}
  ~Gdi() { ::DeleteObject(object_); }
  Gdi(const Gdi&) = delete;
  Gdi& operator=(const Gdi&) = delete;
  operator HGDIOBJ() const { return object_; }

 private:
  HGDIOBJ object_;
};

HFONT MakeFont(int height, int weight = FW_NORMAL, int escapement = 0) {
  return ::CreateFontW(-height, 0, escapement, escapement, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS,
                       L"Arial");
}

SIZE TextSize(HDC dc, const std::wstring& text) {
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

int LineHeight(HDC dc) {
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

// A step of 1, 2 or 5 times a power of ten, at least `least`.
double NiceStep(double least) {
  if (!(least > 0) || !std::isfinite(least)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= least * (1 - 1e-9)) return factor * power;
  }
  return 10 * power;
}

std::wstring TwoDecimals(double value, char separator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::wstring label = WideFromUtf8(text);
  if (label == L"-0.00") label = L"0.00";
  std::replace(label.begin(), label.end(), L'.', static_cast<wchar_t>(static_cast<unsigned char>(separator)));
  return label;
}

std::wstring WholeNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  std::wstring label = WideFromUtf8(text);
  return label == L"-0" ? L"0" : label;
}

double SegmentDistance(POINT p, POINT a, POINT b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

struct ChartView::Layout {
  RECT plot{};
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
  double yStep = 1;
  int titleTop = 0, footTop = 0, bottomTitleTop = 0, leftTitleLeft = 0, lineHeight = 0;

  int X(double x) const {
    return plot.left +
           static_cast<int>(std::lround((x - xMin) / (xMax - xMin) * (plot.right - 1 - plot.left)));
  }
  int Y(double y) const {
    return plot.bottom - 1 -
           static_cast<int>(std::lround((y - yMin) / (yMax - yMin) * (plot.bottom - 1 - plot.top)));
  }
};

void ChartView::Register(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kChartClassName;
  ::RegisterClassExW(&windowClass);
}

ChartView* ChartView::Create(HWND parent, int id, const RECT& bounds) {
  HWND window =
      ::CreateWindowExW(0, kChartClassName, kBottomAxisCaption, WS_CHILD | WS_CLIPSIBLINGS, bounds.left,
                        bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  return reinterpret_cast<ChartView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void ChartView::SetData(const analysis::AnalysisResult& result, char decimalSeparator) {
  decimalSeparator_ = decimalSeparator;
  points_.clear();
  for (auto& line : reference_) line.clear();
  for (const analysis::TaskPoint& point : result.points) {
    points_.push_back({point.x, point.y, point.colour, WideFromCp1251(point.label)});
    reference_[0].push_back(result.reference.mean);
    reference_[1].push_back(result.reference.upper);
    reference_[2].push_back(result.reference.lower);
  }
  std::stable_sort(points_.begin(), points_.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
  title_ = {WideFromCp1251(result.title[0]), WideFromCp1251(result.title[1])};
  foot_ = WideFromCp1251(result.foot);
  ::InvalidateRect(window_, nullptr, FALSE);
}

void ChartView::SetDpi(int dpi) {
  dpi_ = dpi > 0 ? dpi : 96;
  ::InvalidateRect(window_, nullptr, FALSE);
}

void ChartView::SetBottomAxisCaption(const std::wstring& caption) {
  if (caption == bottomCaption_) return;
  bottomCaption_ = caption;
  ::SetWindowTextW(window_, bottomCaption_.c_str());
  ::InvalidateRect(window_, nullptr, FALSE);
}

SIZE ChartView::ClientSize() const {
  RECT client{};
  ::GetClientRect(window_, &client);
  return {client.right, client.bottom};
}

ChartView::Layout ChartView::MakeLayout(HDC dc, int width, int height, int dpi) const {
  const auto Scaled = [dpi](int pixels) { return ChartView::Scaled(pixels, dpi); };
  Layout layout;
  const Gdi titleFont(MakeFont(Scaled(kTitleFontHeight)));
  const Gdi axisFont(MakeFont(Scaled(kAxisTitleFontHeight)));
  const Gdi labelFont(MakeFont(Scaled(kLabelFontHeight)));
  const HGDIOBJ old = ::SelectObject(dc, titleFont);
  const int titleLine = LineHeight(dc);
  ::SelectObject(dc, axisFont);
  const int axisLine = LineHeight(dc);
  ::SelectObject(dc, labelFont);
  const int labelLine = LineHeight(dc);

  const int marginX = width * kMarginPercentX / 100, marginY = height * kMarginPercentY / 100;
  layout.lineHeight = titleLine;
  layout.titleTop = marginY;
  layout.footTop = height - marginY - titleLine;
  layout.bottomTitleTop = layout.footTop - Scaled(kGap) - axisLine;
  layout.leftTitleLeft = marginX;
  layout.plot.top = marginY + 2 * titleLine + Scaled(kGap);
  layout.plot.bottom = layout.bottomTitleTop - Scaled(kGap) - labelLine - Scaled(kTickLength);
  layout.plot.right = width - marginX - Scaled(kGap);
  if (layout.plot.bottom <= layout.plot.top + 2 * Scaled(kMarkerHalf + 1)) {
    layout.plot.bottom = layout.plot.top + 2 * Scaled(kMarkerHalf + 1) + 1;
  }

  // The value ranges of all four series; the task series leaves room for
  // its whole markers at the ends.
  double low = std::numeric_limits<double>::infinity(), high = -low;
  double left = low, right = -low;
  for (const Point& point : points_) {
    low = std::min(low, point.y);
    high = std::max(high, point.y);
    left = std::min(left, point.x);
    right = std::max(right, point.x);
  }
  for (const auto& line : reference_) {
    for (const double y : line) {
      low = std::min(low, y);
      high = std::max(high, y);
    }
  }
  if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
  if (!std::isfinite(left) || !std::isfinite(right)) left = 0, right = 1;
  if (high - low < 1e-12) low -= 1, high += 1;
  if (right - left < 1e-12) left -= 1, right += 1;

  const int plotHeight = layout.plot.bottom - layout.plot.top;
  const double yRoom =
      (high - low) * Scaled(kMarkerHalf + 1) / std::max(1, plotHeight - 2 * Scaled(kMarkerHalf + 1));
  layout.yMin = low - yRoom;
  layout.yMax = high + yRoom;
  layout.yStep = NiceStep((layout.yMax - layout.yMin) * 2 * labelLine / std::max(1, plotHeight));

  // The left axis labels decide where the plot starts.
  int labelWidth = 0;
  for (double y = std::ceil(layout.yMin / layout.yStep) * layout.yStep; y <= layout.yMax; y += layout.yStep) {
    labelWidth = std::max<int>(labelWidth, TextSize(dc, TwoDecimals(y, decimalSeparator_)).cx);
  }
  layout.plot.left = marginX + axisLine + Scaled(kGap) + labelWidth + Scaled(kTickLength);
  if (layout.plot.right <= layout.plot.left + 2 * Scaled(kMarkerHalf + 1)) {
    layout.plot.right = layout.plot.left + 2 * Scaled(kMarkerHalf + 1) + 1;
  }
  const int plotWidth = layout.plot.right - layout.plot.left;
  const double xRoom =
      (right - left) * Scaled(kMarkerHalf + 1) / std::max(1, plotWidth - 2 * Scaled(kMarkerHalf + 1));
  layout.xMin = left - xRoom;
  layout.xMax = right + xRoom;

  ::SelectObject(dc, old);
  return layout;
}

RECT ChartView::PlotRect() const {
  const SIZE size = ClientSize();
  HDC dc = ::GetDC(window_);
  const Layout layout = MakeLayout(dc, size.cx, size.cy, dpi_);
  ::ReleaseDC(window_, dc);
  return layout.plot;
}

int ChartView::HitTest(POINT at) const {
  const SIZE size = ClientSize();
  HDC dc = ::GetDC(window_);
  const Layout layout = MakeLayout(dc, size.cx, size.cy, dpi_);
  ::ReleaseDC(window_, dc);
  const int reach = Scaled(kMarkerHalf, dpi_) + Scaled(kHitTolerance, dpi_) / 2;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const int x = layout.X(points_[i].x), y = layout.Y(points_[i].y);
    if (std::abs(at.x - x) <= reach && std::abs(at.y - y) <= reach) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    const POINT a{layout.X(points_[i].x), layout.Y(points_[i].y)};
    const POINT b{layout.X(points_[i + 1].x), layout.Y(points_[i + 1].y)};
    if (SegmentDistance(at, a, b) <= Scaled(kHitTolerance, dpi_)) return static_cast<int>(i);
  }
  return -1;
}

void ChartView::Paint(HDC dc, int width, int height, int dpi, bool withHoverCaption) const {
  const auto Scaled = [dpi](int pixels) { return ChartView::Scaled(pixels, dpi); };
  const Layout layout = MakeLayout(dc, width, height, dpi);
  const RECT all{0, 0, width, height};
  const Gdi white(::CreateSolidBrush(analysis::clWhite));
  ::FillRect(dc, &all, static_cast<HBRUSH>(static_cast<HGDIOBJ>(white)));
  ::SetBkMode(dc, TRANSPARENT);

  const Gdi titleFont(MakeFont(Scaled(kTitleFontHeight)));
  const Gdi axisFont(MakeFont(Scaled(kAxisTitleFontHeight)));
  const Gdi turnedFont(MakeFont(Scaled(kAxisTitleFontHeight), FW_NORMAL, 900));
  const Gdi labelFont(MakeFont(Scaled(kLabelFontHeight)));
  const HGDIOBJ oldFont = ::SelectObject(dc, titleFont);

  // Title and foot, centred.
  ::SetTextColor(dc, kTitleColour);
  ::SetTextAlign(dc, TA_TOP | TA_CENTER);
  for (std::size_t i = 0; i < title_.size(); ++i) {
    ::TextOutW(dc, width / 2, layout.titleTop + static_cast<int>(i) * layout.lineHeight, title_[i].c_str(),
               static_cast<int>(title_[i].size()));
  }
  ::TextOutW(dc, width / 2, layout.footTop, foot_.c_str(), static_cast<int>(foot_.size()));

  // Axis titles.
  ::SetTextColor(dc, analysis::clBlack);
  ::SelectObject(dc, axisFont);
  const int plotCentreX = (layout.plot.left + layout.plot.right) / 2;
  const std::wstring bottomCaption = withHoverCaption ? bottomCaption_ : std::wstring(kBottomAxisCaption);
  ::TextOutW(dc, plotCentreX, layout.bottomTitleTop, bottomCaption.c_str(),
             static_cast<int>(bottomCaption.size()));
  ::SelectObject(dc, turnedFont);
  ::SetTextAlign(dc, TA_TOP | TA_LEFT);
  const std::wstring leftCaption = kLeftAxisCaption;
  const SIZE leftSize = TextSize(dc, leftCaption);
  ::TextOutW(dc, layout.leftTitleLeft, (layout.plot.top + layout.plot.bottom) / 2 + leftSize.cx / 2,
             leftCaption.c_str(), static_cast<int>(leftCaption.size()));

  // Grid, ticks and labels.
  ::SelectObject(dc, labelFont);
  // Styled lines one device pixel wide (width 0): GDI draws wider ones solid.
  const Gdi gridPen(::CreatePen(PS_DOT, 0, kGridColour));
  const Gdi axisPen(::CreatePen(PS_SOLID, 1, analysis::clBlack));
  const HGDIOBJ oldPen = ::SelectObject(dc, gridPen);
  const int tick = Scaled(kTickLength);
  ::SetTextAlign(dc, TA_TOP | TA_CENTER);
  for (double x = std::ceil(layout.xMin); x <= layout.xMax; x += 1) {
    if (x == layout.xMin || x == layout.xMax) continue;  // no label on an end of the axis
    const int px = layout.X(x);
    ::SelectObject(dc, gridPen);
    ::MoveToEx(dc, px, layout.plot.top, nullptr);
    ::LineTo(dc, px, layout.plot.bottom);
    ::SelectObject(dc, axisPen);
    ::MoveToEx(dc, px, layout.plot.bottom, nullptr);
    ::LineTo(dc, px, layout.plot.bottom + tick);
    const std::wstring label = WholeNumber(x);
    ::TextOutW(dc, px, layout.plot.bottom + tick, label.c_str(), static_cast<int>(label.size()));
  }
  ::SetTextAlign(dc, TA_BASELINE | TA_RIGHT);
  TEXTMETRICW labelMetrics{};
  ::GetTextMetricsW(dc, &labelMetrics);
  const int baselineShift = labelMetrics.tmAscent - labelMetrics.tmHeight / 2;
  for (double y = std::ceil(layout.yMin / layout.yStep) * layout.yStep; y <= layout.yMax; y += layout.yStep) {
    const int py = layout.Y(y);
    ::SelectObject(dc, gridPen);
    ::MoveToEx(dc, layout.plot.left, py, nullptr);
    ::LineTo(dc, layout.plot.right, py);
    ::SelectObject(dc, axisPen);
    ::MoveToEx(dc, layout.plot.left - tick, py, nullptr);
    ::LineTo(dc, layout.plot.left, py);
    const std::wstring label = TwoDecimals(std::abs(y) < layout.yStep * 1e-9 ? 0.0 : y, decimalSeparator_);
    ::TextOutW(dc, layout.plot.left - tick - 1, py + baselineShift, label.c_str(),
               static_cast<int>(label.size()));
  }

  // The frame of the plotting area (the axes).
  ::SelectObject(dc, axisPen);
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, layout.plot.left, layout.plot.top, layout.plot.right, layout.plot.bottom);

  // Series in their order: the task times, then the mean and the two bands.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, layout.plot.left, layout.plot.top, layout.plot.right, layout.plot.bottom);
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const Gdi pen(::CreatePen(PS_SOLID, 1, points_[i].colour));
    ::SelectObject(dc, pen);
    ::MoveToEx(dc, layout.X(points_[i - 1].x), layout.Y(points_[i - 1].y), nullptr);
    ::LineTo(dc, layout.X(points_[i].x), layout.Y(points_[i].y));
    ::SelectObject(dc, axisPen);
  }
  const int half = Scaled(kMarkerHalf);
  for (const Point& point : points_) {
    const Gdi brush(::CreateSolidBrush(point.colour));
    ::SelectObject(dc, brush);
    const int x = layout.X(point.x), y = layout.Y(point.y);
    ::Rectangle(dc, x - half, y - half, x + half + 1, y + half + 1);
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  }
  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, analysis::clWhite);
  for (std::size_t s = 0; s < reference_.size(); ++s) {
    const Gdi pen(::CreatePen(s == 0 ? PS_SOLID : PS_DASHDOT, s == 0 ? 1 : 0, kSeriesColours[s]));
    ::SelectObject(dc, pen);
    const auto& line = reference_[s];
    for (std::size_t i = 0; i < line.size(); ++i) {
      const double x = i < points_.size() ? points_[i].x : static_cast<double>(i + 1);
      if (i == 0) {
        ::MoveToEx(dc, layout.X(x), layout.Y(line[i]), nullptr);
      } else {
        ::LineTo(dc, layout.X(x), layout.Y(line[i]));
      }
    }
    ::SelectObject(dc, axisPen);
  }
  ::RestoreDC(dc, saved);

  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldFont);
}

LRESULT CALLBACK ChartView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ChartView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      self = new ChartView(window);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      break;
    case WM_NCDESTROY:
      delete self;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return ::DefWindowProcW(window, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = ::BeginPaint(window, &paint);
      const SIZE size = self->ClientSize();
      // Painted off screen and copied in one piece: the screen never shows
      // a half-drawn chart.
      HDC memory = ::CreateCompatibleDC(dc);
      HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, size.cx), std::max<LONG>(1, size.cy));
      const HGDIOBJ old = ::SelectObject(memory, bitmap);
      self->Paint(memory, size.cx, size.cy);
      ::BitBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
      ::SelectObject(memory, old);
      ::DeleteObject(bitmap);
      ::DeleteDC(memory);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (self != nullptr) {
        if (!self->trackingLeave_) {
          TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
          self->trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
        }
        if (self->onMouseMove) self->onMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      }
      return 0;
    case WM_MOUSELEAVE:
      if (self != nullptr) {
        self->trackingLeave_ = false;
        if (self->onMouseLeave) self->onMouseLeave();
      }
      return 0;
    default: break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace telso::win
