/*
 * Draws the chart with GDI calls and measures text for its layout, on whatever DC the caller
 * supplies. Fonts, pens and brushes are made on first use and kept in lists, so a repeated
 * combination costs a short search instead of a new GDI object. Drawing calls set what they need
 * and leave it selected, while measuring calls put the previous font back. PaintChartScaled runs
 * the same painter under a mapping, so boxes and fonts grow or shrink together.
 */
#include "win/GdiPainter.h"

#include <cmath>

namespace telso::win {
namespace {

RECT ToRect(const chart::Rect& rect) {
  // RECT excludes its right and bottom edges: x 10 with width 5 gives 10 to 15 and covers pixels
  // 10 to 14.
  return RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

int PenStyle(chart::LineStyle style) {
  switch (style) {
    case chart::LineStyle::kDot: return PS_DOT;
    case chart::LineStyle::kDashDot: return PS_DASHDOT;
    case chart::LineStyle::kSolid: break;
  }
  return PS_SOLID;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only counts. As the size is passed explicitly, no terminating null is counted
  // or written.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// The state is saved before the background mode changes, so the destructor undoes that too.
// Transparent mode lets the ground show through behind text and in the gaps of patterned lines.
GdiChartPainter::GdiChartPainter(HDC dc, BYTE fontQuality)
    : dc_(dc), saved_(::SaveDC(dc)), fontQuality_(fontQuality) {
  ::SetBkMode(dc_, TRANSPARENT);
}

GdiChartPainter::~GdiChartPainter() {
  // Restoring selects the DC's own objects again, so ours can go.
  if (saved_ != 0) ::RestoreDC(dc_, saved_);
  for (const auto& entry : fonts_) ::DeleteObject(entry.font);
  for (const auto& entry : pens_) ::DeleteObject(entry.pen);
  for (const auto& entry : brushes_) ::DeleteObject(entry.brush);
}

// Measuring needs fonts as well, so this is const and the list mutable. The turned and the upright
// form of a font are separate entries.
HFONT GdiChartPainter::Font(const chart::ChartFont& font, bool turned) const {
  for (const auto& entry : fonts_) {
    if (entry.pixelSize == font.pixelSize && entry.turned == turned && entry.family == font.family)
      return entry.font;
  }
  LOGFONTW description{};
  // A negative height asks for the size of the characters themselves; a positive one would include
  // the internal leading.
  description.lfHeight = -font.pixelSize;
  // Tenths of a degree, anticlockwise: 900 makes the text read upwards. The orientation has to
  // match the escapement in GDI's default graphics mode.
  description.lfEscapement = turned ? 900 : 0;
  description.lfOrientation = turned ? 900 : 0;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfOutPrecision = OUT_TT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = fontQuality_;
  description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  const std::wstring family = WideFromUtf8(font.family);
  // At most 31 of the 32 characters are filled, so the zeroed structure keeps its terminator
  // however long the family name is.
  family.copy(description.lfFaceName, LF_FACESIZE - 1);
  HFONT made = ::CreateFontIndirectW(&description);
  fonts_.push_back({std::string(font.family), font.pixelSize, turned, made});
  return made;
}

// The width is rounded before the search, so 0.4 and 1 share a pen of one unit, and 2.6 becomes 3.
HPEN GdiChartPainter::Pen(chart::Colour colour, chart::LineStyle style, double width, bool inside) {
  // 0 stays a device pixel; others are whole logical units, at least one.
  const int units = width <= 0 ? 0 : std::max(1, static_cast<int>(std::lround(width)));
  for (const auto& entry : pens_) {
    if (entry.colour == colour && entry.style == style && entry.width == units && entry.inside == inside) {
      return entry.pen;
    }
  }
  HPEN made = nullptr;
  if (units > 1 && style != chart::LineStyle::kSolid) {
    // A cosmetic pen has patterns only one pixel wide.
    const LOGBRUSH brush{BS_SOLID, colour, 0};
    // Flat ends keep the dashes at their length; round or square ones would reach into the gaps by
    // half the width.
    made = ::ExtCreatePen(PS_GEOMETRIC | static_cast<DWORD>(PenStyle(style)) | PS_ENDCAP_FLAT,
                          static_cast<DWORD>(units), &brush, 0, nullptr);
  } else {
    made = ::CreatePen(inside ? PS_INSIDEFRAME : PenStyle(style), units, colour);
  }
  pens_.push_back({colour, style, units, inside, made});
  return made;
}

HBRUSH GdiChartPainter::Brush(chart::Colour colour) {
  for (const auto& entry : brushes_) {
    if (entry.colour == colour) return entry.brush;
  }
  HBRUSH made = ::CreateSolidBrush(colour);
  brushes_.push_back({colour, made});
  return made;
}

// The old font goes back afterwards, so a measurement amid drawing, as in TextTurned, leaves the
// selection alone.
int GdiChartPainter::LineHeight(const chart::ChartFont& font) const {
  HGDIOBJ old = ::SelectObject(dc_, Font(font, false));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc_, &metrics);
  ::SelectObject(dc_, old);
  return metrics.tmHeight;
}

int GdiChartPainter::Advance(const chart::ChartFont& font, std::string_view text) const {
  const std::wstring wide = WideFromUtf8(text);
  HGDIOBJ old = ::SelectObject(dc_, Font(font, false));
  // Starts at zero, so a failed measurement counts as no width.
  SIZE extent{};
  ::GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &extent);
  ::SelectObject(dc_, old);
  return extent.cx;
}

void GdiChartPainter::FillRectangle(const chart::Rect& rect, chart::Colour colour) {
  const RECT area = ToRect(rect);
  ::FillRect(dc_, &area, Brush(colour));
}

void GdiChartPainter::Line(chart::Point from, chart::Point to, chart::Colour colour, chart::LineStyle style,
                           double width) {
  ::SelectObject(dc_, Pen(colour, style, width));
  ::MoveToEx(dc_, from.x, from.y, nullptr);
  ::LineTo(dc_, to.x, to.y);
  // GDI leaves the last pixel out; the chart's lines include it.
  if (style == chart::LineStyle::kSolid && width <= 1) ::SetPixelV(dc_, to.x, to.y, colour);
}

// The empty brush keeps the interior. Rectangle leaves out the right and bottom edges as FillRect
// does, so frame and filling of the same rect cover the same pixels.
void GdiChartPainter::Outline(const chart::Rect& rect, chart::Colour colour, double width) {
  ::SelectObject(dc_, Pen(colour, chart::LineStyle::kSolid, width, true));
  ::SelectObject(dc_, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc_, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

void GdiChartPainter::Marker(const chart::Rect& rect, chart::Colour fill, chart::Colour border) {
  // The filling comes first; the other way round it would cover the border.
  FillRectangle(rect, fill);
  Outline(rect, border, 1);
}

// DrawTextW expects left and top alignment without updating the position, and TextTurned leaves
// another one behind, so it is set each time.
void GdiChartPainter::Text(const chart::Rect& box, chart::TextAlign align, const chart::ChartFont& font,
                           chart::Colour colour, std::string_view text) {
  if (text.empty()) return;
  std::wstring wide = WideFromUtf8(text);
  ::SelectObject(dc_, Font(font, false));
  ::SetTextColor(dc_, colour);
  ::SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  RECT area = ToRect(box);
  // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX keeps an ampersand as a
  // character, and DT_NOCLIP lets text run past its box.
  const UINT placement = align == chart::TextAlign::kRightMiddle ? DT_RIGHT | DT_VCENTER : DT_CENTER | DT_TOP;
  ::DrawTextW(dc_, wide.data(), static_cast<int>(wide.size()), &area,
              placement | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
}

void GdiChartPainter::TextTurned(chart::Point origin, const chart::Rect& box, chart::TextAlign align,
                                 const chart::ChartFont& font, chart::Colour colour, std::string_view text) {
  if (text.empty()) return;
  const std::wstring wide = WideFromUtf8(text);
  // In the turned coordinates (x up, y to the right) the text's reference
  // point, then the same point on the DC: x' = origin.x + y, y' = origin.y - x.
  int along = box.x + box.width / 2;
  // With origin (20, 200) and a box at x 0, y 5, width 100, along is 50 and across 5, so the text
  // is centred on (25, 150).
  int across = box.y;
  UINT alignment = TA_CENTER | TA_TOP;
  if (align == chart::TextAlign::kRightMiddle) {
    along = box.x + box.width;
    // Centres one line in the box: height 20 and a line of 12 leave 4 above it.
    across = box.y + (box.height - LineHeight(font)) / 2;
    alignment = TA_RIGHT | TA_TOP;
  }
  ::SelectObject(dc_, Font(font, true));
  ::SetTextColor(dc_, colour);
  ::SetTextAlign(dc_, alignment | TA_NOUPDATECP);
  ::ExtTextOutW(dc_, origin.x + across, origin.y - along, 0, nullptr, wide.c_str(),
                static_cast<UINT>(wide.size()), nullptr);
}

// Can only narrow the current clip; the earlier one returns when the painter is destroyed.
void GdiChartPainter::ClipTo(const chart::Rect& rect) {
  ::IntersectClipRect(dc_, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

void PaintChartScaled(HDC dc, const RECT& place, const chart::Chart& chart, chart::Size client,
                      const chart::ChartStyle& style, BYTE fontQuality) {
  // The mapping mode has to be set before the extents, which GDI ignores in its default mode. A
  // client width of 600 in a place 900 wide makes each unit 1.5 device pixels.
  const int saved = ::SaveDC(dc);
  ::SetMapMode(dc, MM_ANISOTROPIC);
  ::SetWindowOrgEx(dc, 0, 0, nullptr);
  ::SetWindowExtEx(dc, client.width, client.height, nullptr);
  ::SetViewportOrgEx(dc, place.left, place.top, nullptr);
  ::SetViewportExtEx(dc, place.right - place.left, place.bottom - place.top, nullptr);
  {
    // The block ends the painter first: its saved state lies above ours, and restoring ours would
    // discard it.
    GdiChartPainter painter(dc, fontQuality);
    chart.Paint(painter, client, style);
  }
  if (saved != 0) ::RestoreDC(dc, saved);
}

}  // namespace telso::win
