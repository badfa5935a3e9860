// The chart's painter interface (core/chart/ChartPainter.h) over a
// Windows device context: a window's paint DC, a memory DC with a DIB
// section selected, or a printer page. Texts are UTF-8 in the chart and
// UTF-16 for GDI; colours are COLORREFs already (0x00BBGGRR).
//
// Coordinates are the DC's logical units: on a window or a DIB one client
// pixel each; for a page the caller sets a mapping (SetMapMode /
// SetWorldTransform) that makes the chart's client size fill its place.
// Fonts are made in logical units too (lfHeight = -pixel size), so they
// scale with the mapping. A pen width of 0 stays one device pixel.
//
// The painter saves the DC's state when it is made (SaveDC) and restores it
// when it goes, with the clip; the fonts, pens and brushes it made are
// deleted then. The same object gives the metrics for the layout and the
// hit test: made on a DC of the window (GetDC) it can measure without
// drawing. Nothing here throws except std::bad_alloc.
#pragma once

#include "core/chart/Chart.h"
#include "core/chart/ChartPainter.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace telso::win {

// UTF-8 to UTF-16 (invalid sequences become U+FFFD).
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

class GdiChartPainter : public chart::ChartPainter {
 public:
  // fontQuality: a LOGFONT lfQuality (DEFAULT_QUALITY follows the system's
  // smoothing; ANTIALIASED_QUALITY gives grey edges only, for pictures).
  explicit GdiChartPainter(HDC dc, BYTE fontQuality = DEFAULT_QUALITY);
  ~GdiChartPainter() override;
  GdiChartPainter(const GdiChartPainter&) = delete;
  GdiChartPainter& operator=(const GdiChartPainter&) = delete;

  int LineHeight(const chart::ChartFont& font) const override;
  int Advance(const chart::ChartFont& font, std::string_view text) const override;

  void FillRectangle(const chart::Rect& rect, chart::Colour colour) override;
  void Line(chart::Point from, chart::Point to, chart::Colour colour, chart::LineStyle style,
            double width) override;
  void Outline(const chart::Rect& rect, chart::Colour colour, double width) override;
  void Marker(const chart::Rect& rect, chart::Colour fill, chart::Colour border) override;
  void Text(const chart::Rect& box, chart::TextAlign align, const chart::ChartFont& font,
            chart::Colour colour, std::string_view text) override;
  void TextTurned(chart::Point origin, const chart::Rect& box, chart::TextAlign align,
                  const chart::ChartFont& font, chart::Colour colour, std::string_view text) override;
  void ClipTo(const chart::Rect& rect) override;

 private:
  HFONT Font(const chart::ChartFont& font, bool turned) const;
  // inside: a frame drawn within its rectangle whatever its width.
  HPEN Pen(chart::Colour colour, chart::LineStyle style, double width, bool inside = false);
  HBRUSH Brush(chart::Colour colour);

  struct FontEntry {
    std::string family;
    int pixelSize;
    bool turned;
    HFONT font;
  };
  struct PenEntry {
    chart::Colour colour;
    chart::LineStyle style;
    int width;
    bool inside;
    HPEN pen;
  };
  struct BrushEntry {
    chart::Colour colour;
    HBRUSH brush;
  };

  HDC dc_;
  int saved_;
  BYTE fontQuality_;
  mutable std::vector<FontEntry> fonts_;
  std::vector<PenEntry> pens_;
  std::vector<BrushEntry> brushes_;
};

// The chart laid out at the client size `client` and drawn scaled into
// `place` (device units of the DC: a printer page, a DIB of another size)
// through an anisotropic mapping; the DC's mapping is restored afterwards.
// lineWidth in style is in client pixels (0: one device pixel).
void PaintChartScaled(HDC dc, const RECT& place, const chart::Chart& chart, chart::Size client,
                      const chart::ChartStyle& style, BYTE fontQuality = DEFAULT_QUALITY);

}  // namespace telso::win
