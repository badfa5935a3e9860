/*
 * Hosts one chart in a child window and converts between the window's pixels and the 96-per-inch
 * units the chart is laid out in. The window owns its object: WM_NCCREATE makes it and keeps it in
 * GWLP_USERDATA, WM_NCDESTROY deletes it, so a pointer from Create dies with the window. Setters
 * change the state and invalidate the window; the drawing follows in WM_PAINT. Hit tests use the
 * layout size and font quality that painting uses. Register has to run before Create, which finds
 * the class by name.
 */
#include "win/ChartView.h"

// windows.h defines a macro RGB that the core's graphics header must not see.
#undef RGB
#include "win/Chart5sec.h"
#include "win/GdiPainter.h"

#include <windowsx.h>

#include <algorithm>

namespace telso::win {
namespace {

constexpr int kLayoutDpi = 96;
// Text without smoothing: a few colours only (see the header).
constexpr BYTE kWindowFontQuality = NONANTIALIASED_QUALITY;

chart::ChartStyle WindowStyle() { return chart::ChartStyle{ChartWindowColour(), 0}; }

// The chart's measures on a DC of the window, given back on leaving.
class WindowMetrics {
 public:
  explicit WindowMetrics(HWND window)
      : window_(window), dc_(::GetDC(window)), painter_(dc_, kWindowFontQuality) {}
  ~WindowMetrics() { ::ReleaseDC(window_, dc_); }
  // A copy would release the same DC twice.
  WindowMetrics(const WindowMetrics&) = delete;
  WindowMetrics& operator=(const WindowMetrics&) = delete;
  const chart::ChartMetrics& Metrics() const { return painter_; }

 private:
  HWND window_;
  HDC dc_;
  // Declared after dc_ because it is built on it: members are initialised in the order of
  // declaration.
  GdiChartPainter painter_;
};

}  // namespace

ChartView::ChartView(HWND window) : window_(window) { SetUpChart5sec(chart_); }

void ChartView::Register(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // The layout depends on the whole client size, so a resize repaints everything, not just the
  // newly exposed strip.
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kChartClassName;
  ::RegisterClassExW(&windowClass);
}

ChartView* ChartView::Create(HWND parent, int id, const RECT& bounds) {
  const std::wstring caption = WideFromUtf8(kBottomAxisCaption);
  HWND window =
      ::CreateWindowExW(0, kChartClassName, caption.c_str(), WS_CHILD | WS_CLIPSIBLINGS, bounds.left,
                        bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  // WM_NCCREATE has already run inside CreateWindowExW, so the object is in place; without a
  // window the lookup gives 0 and the caller gets nullptr.
  return reinterpret_cast<ChartView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void ChartView::SetData(const analysis::AnalysisResult& result, char decimalSeparator) {
  FillChart5sec(chart_, result, decimalSeparator);
  // The highlighted index belonged to the old points and may not exist among the new ones.
  chart_.SetHighlightedPoint(-1, -1);
  ::InvalidateRect(window_, nullptr, FALSE);
}

void ChartView::SetDpi(int dpi) {
  // dpi_ is a divisor in LayoutSize and LayoutPoint, so zero and negative values fall back to 96.
  dpi_ = dpi > 0 ? dpi : kLayoutDpi;
  ::InvalidateRect(window_, nullptr, FALSE);
}

void ChartView::SetBottomAxisCaption(const std::string& caption) {
  if (!chart_.SetBottomAxisCaption(caption)) return;
  ::SetWindowTextW(window_, WideFromUtf8(caption).c_str());
  ::InvalidateRect(window_, nullptr, FALSE);
}

void ChartView::SetHighlight(int point) {
  const bool changed =
      point < 0 ? chart_.SetHighlightedPoint(-1, -1) : chart_.SetHighlightedPoint(kSeries5sec, point);
  if (changed) ::InvalidateRect(window_, nullptr, FALSE);
}

chart::Size ChartView::LayoutSize() const {
  RECT client{};
  ::GetClientRect(window_, &client);
  // At 144 pixels per inch a client 900 pixels wide is laid out as 900 * 96 / 144 = 600.
  return {::MulDiv(client.right, kLayoutDpi, dpi_), ::MulDiv(client.bottom, kLayoutDpi, dpi_)};
}

chart::Point ChartView::LayoutPoint(POINT at) const {
  return {::MulDiv(at.x, kLayoutDpi, dpi_), ::MulDiv(at.y, kLayoutDpi, dpi_)};
}

bool ChartView::InPlotRectangle(POINT at) const {
  const WindowMetrics metrics(window_);
  return chart::InPlotRectangle(chart_.PlotRect(LayoutSize(), metrics.Metrics()), LayoutPoint(at));
}

int ChartView::HitTest(POINT at) const {
  const WindowMetrics metrics(window_);
  return chart_.HitTest(kSeries5sec, LayoutPoint(at), LayoutSize(), metrics.Metrics());
}

const std::string& ChartView::PointLabel(int index) const { return chart_.PointLabel(kSeries5sec, index); }

void ChartView::Paint(HDC dc, const RECT& client) const {
  if (dpi_ == kLayoutDpi) {
    GdiChartPainter painter(dc, kWindowFontQuality);
    chart_.Paint(painter, {client.right, client.bottom}, WindowStyle());
  } else {
    PaintChartScaled(dc, client, chart_, LayoutSize(), WindowStyle(), kWindowFontQuality);
  }
}

LRESULT CALLBACK ChartView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ChartView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      self = new ChartView(window);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      // DefWindowProcW has to answer this message: a result of 0 would cancel the creation.
      break;
    case WM_NCDESTROY:
      delete self;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return ::DefWindowProcW(window, message, wParam, lParam);
    // Reports the background as erased; WM_PAINT covers the whole client area, so erasing first
    // would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = ::BeginPaint(window, &paint);
      RECT client{};
      ::GetClientRect(window, &client);
      const int width = std::max<LONG>(1, client.right), height = std::max<LONG>(1, client.bottom);
      // Painted off screen and copied in one piece: the screen never shows
      // a half-drawn chart.
      HDC memory = ::CreateCompatibleDC(dc);
      // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would
      // pass that format on.
      HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
      // Without a bitmap nothing is drawn, but BeginPaint and EndPaint still validate the area, so
      // WM_PAINT does not repeat endlessly.
      if (memory != nullptr && bitmap != nullptr) {
        const HGDIOBJ old = ::SelectObject(memory, bitmap);
        try {
          self->Paint(memory, client);
        } catch (...) {
          // Out of memory for a font or a pen: what was drawn is shown.
        }
        ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
      }
      if (bitmap != nullptr) ::DeleteObject(bitmap);
      if (memory != nullptr) ::DeleteDC(memory);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (self != nullptr) {
        // A leave request serves once. The flag saves asking on each move, and a failed request
        // leaves it false for the next move to try again.
        if (!self->trackingLeave_) {
          TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
          self->trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
        }
        // These macros keep the sign; LOWORD would turn -1 into 65535.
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
