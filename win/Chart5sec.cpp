/*
 * Turns an analysis record into a chart and paints charts through GDI into bitmaps in memory.
 * SetUpChart5sec has to run before FillChart5sec, which addresses the series by fixed index and
 * can be repeated for each new record. RenderChart5sec runs both on a temporary chart and passes
 * it to PaintChartBitmap, which draws into a scratch DIB section and copies the pixels out. The
 * record's texts are converted from Windows-1251 to UTF-8 on the way into the chart.
 */
#include "win/Chart5sec.h"

#include "core/text/Cp1251.h"
#include "win/GdiPainter.h"

#include <cstring>
#include <new>
#include <string>

namespace telso::win {

// The order of the AddSeries calls must match the kSeries5sec constants, or points would land in
// the wrong series.
void SetUpChart5sec(chart::Chart& chart) {
  chart.AddSeries("Series5sec", analysis::clRed, chart::psSolid, true);
  chart.AddSeries("Series5secAv", analysis::clBlue, chart::psSolid, false);
  chart.AddSeries("Series5sec2Dp", analysis::clReferenceBand, chart::psDashDot, false);
  chart.AddSeries("Series5sec2Dm", analysis::clReferenceBand, chart::psDashDot, false);
  chart.SetBottomAxisCaption(std::string(kBottomAxisCaption));
  chart.SetLeftAxisCaption(std::string(kLeftAxisCaption));
}

void FillChart5sec(chart::Chart& chart, const analysis::AnalysisResult& result, char decimalSeparator) {
  // Without clearing, a second record would add its points to those of the first.
  for (int i = 0; i < chart.SeriesCount(); ++i) chart.ClearSeries(i);
  for (const auto& point : result.points) {
    chart.AddPoint(kSeries5sec, point.x, point.y, text::Cp1251ToUtf8(point.label), point.colour);
    // Each reference value is repeated at the x of every point, which makes a level line as long
    // as the times: a mean of 12 gives y = 12 throughout.
    chart.AddPoint(kSeries5secAv, point.x, result.reference.mean, {}, analysis::clNone);
    chart.AddPoint(kSeries5sec2Dp, point.x, result.reference.upper, {}, analysis::clNone);
    chart.AddPoint(kSeries5sec2Dm, point.x, result.reference.lower, {}, analysis::clNone);
  }
  chart.SetTitleLines({text::Cp1251ToUtf8(result.title[0]), text::Cp1251ToUtf8(result.title[1])});
  chart.SetFootLines({text::Cp1251ToUtf8(result.foot)});
  // A single char has no terminator, so the view is given its length of 1.
  chart.SetDecimalSeparator(text::Cp1251ToUtf8(std::string_view(&decimalSeparator, 1)));
}

// GetSysColor returns a COLORREF, whose byte order Colour shares, so no conversion is needed. It
// is asked anew on each call.
chart::Colour ChartWindowColour() { return ::GetSysColor(COLOR_BTNFACE); }

namespace {

// A memory DC with a top-down 32-bit DIB section selected, freed on leaving.
class MemoryDib {
 public:
  MemoryDib(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = ::CreateCompatibleDC(nullptr);
    if (dc_ != nullptr) bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    // The destructor does not run when a constructor throws, so whatever was obtained is released
    // here first.
    if (dc_ == nullptr || bitmap_ == nullptr || bits_ == nullptr) {
      Release();
      throw std::bad_alloc();
    }
    old_ = ::SelectObject(dc_, bitmap_);
  }
  ~MemoryDib() { Release(); }
  // A copy would free the same handles a second time.
  MemoryDib(const MemoryDib&) = delete;
  MemoryDib& operator=(const MemoryDib&) = delete;

  HDC Dc() const { return dc_; }
  // The memory belongs to the DIB section, so the pointer is good only while this object lives.
  const std::uint8_t* Bits() const { return static_cast<const std::uint8_t*>(bits_); }

 private:
  // The old bitmap is selected back first, because one still selected cannot be deleted. The null
  // checks let this run on a half-built object.
  void Release() {
    if (dc_ != nullptr && old_ != nullptr) ::SelectObject(dc_, old_);
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
    if (dc_ != nullptr) ::DeleteDC(dc_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    old_ = nullptr;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace

std::unique_ptr<graphics::TBitmap> PaintChartBitmap(const chart::Chart& chart, chart::Size size,
                                                    const chart::ChartStyle& style, BYTE fontQuality) {
  MemoryDib dib(size.width, size.height);
  {
    // The painter's scope ends before the flush and before dib frees the DC it draws on.
    GdiChartPainter painter(dib.Dc(), fontQuality);
    chart.Paint(painter, size, style);
  }
  ::GdiFlush();
  auto bitmap = std::make_unique<graphics::TBitmap>(size.width, size.height, graphics::pfDevice);
  // Rows of 32-bit pixels need no padding: 1023 pixels take exactly 4092 bytes.
  const std::size_t rowBytes = static_cast<std::size_t>(size.width) * 4;
  for (int y = 0; y < size.height; ++y) {
    std::uint8_t* to = bitmap->ScanLine(y);
    std::memcpy(to, dib.Bits() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    // GDI leaves the fourth byte as it finds it; the device format has 0.
    for (std::size_t x = 3; x < rowBytes; x += 4) to[x] = 0;
  }
  return bitmap;
}

std::unique_ptr<graphics::TBitmap> RenderChart5sec(const analysis::AnalysisResult& result,
                                                   char decimalSeparator, chart::Size size) {
  chart::Chart chart;
  SetUpChart5sec(chart);
  FillChart5sec(chart, result, decimalSeparator);
  return PaintChartBitmap(chart, size, chart::ChartStyle{ChartWindowColour(), 0});
}

}  // namespace telso::win
