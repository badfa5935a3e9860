// What the line chart needs from a toolkit to be drawn: text metrics, and a
// small set of drawing calls in the chart's client pixels. The chart itself
// (core/chart/Chart.h) lays out and draws through these alone; an
// adaptor per toolkit turns them into its own calls (QPainter, a Windows
// device context), a recording one keeps them for tests.
//
// Texts are UTF-8. Colours are in the platform encoding 0x00BBGGRR.
// Coordinates are whole client pixels, x to the right, y downwards; the
// chart never draws outside its client rectangle (0, 0, width, height).
#pragma once

#include "core/chart/ChartGeometry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace telso::chart {

using Colour = std::uint32_t;  // 0x00BBGGRR

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

// A font by its face and its size in pixels (the em height, as a pixel size
// in Qt and a negative height in a Windows LOGFONT). The chart uses three,
// all of one sans-serif face.
struct ChartFont {
  std::string_view family;
  int pixelSize = 0;
  friend bool operator==(const ChartFont&, const ChartFont&) = default;
};

inline constexpr ChartFont kTitleFont{"Arial", 15};      // title and foot lines
inline constexpr ChartFont kAxisTitleFont{"Arial", 13};  // the axis titles
inline constexpr ChartFont kLabelFont{"Arial", 11};      // the axis labels

enum class LineStyle { kSolid, kDot, kDashDot };

// Where a text lies in its box.
enum class TextAlign {
  kCentreTop,   // centred across, its top on the box's top
  kRightMiddle  // its right end on the box's right edge, centred up and down
};

// Text measures in pixels; the layout depends on nothing else.
class ChartMetrics {
 public:
  virtual ~ChartMetrics() = default;

  // The height of a line of text.
  virtual int LineHeight(const ChartFont& font) const = 0;
  // How far the text advances the pen.
  virtual int Advance(const ChartFont& font, std::string_view text) const = 0;
  // The text cut at its end with an ellipsis ("…") so that it takes at most
  // `room` pixels; the text itself when it fits. By default whole code
  // points are left off until the rest and the ellipsis fit.
  virtual std::string ElideRight(const ChartFont& font, std::string_view text, int room) const;
};

// The label text as drawn in `room` pixels: the text itself when its
// advance fits, else ElideRight (labels of huge values only). The layout
// measured the labels by their advance, so the same measure decides; the
// ellipsis's own measure would cut labels that fit.
std::string FitLabel(std::string_view text, const ChartFont& font, const ChartMetrics& metrics, int room);

// The drawing calls, in the order the chart makes them: background, back
// wall, grid, ticks and labels, frame, axis titles, title and foot, then
// ClipTo(the plotting rectangle) and the series' lines and markers. A pen
// width of 0 is one device pixel whatever the scale; others are in client
// pixels. A line includes both its ends.
class ChartPainter : public ChartMetrics {
 public:
  virtual void FillRectangle(const Rect& rect, Colour colour) = 0;
  virtual void Line(Point from, Point to, Colour colour, LineStyle style, double width) = 0;
  // A frame along the rectangle's outermost pixels, `width` wide.
  virtual void Outline(const Rect& rect, Colour colour, double width) = 0;
  // A square marker: the rectangle filled, then its outermost pixels in
  // the border colour at a pen width of one pixel.
  virtual void Marker(const Rect& rect, Colour fill, Colour border) = 0;
  // One line of text placed in `box` (it may stand out of the box; nothing
  // is clipped to it).
  virtual void Text(const Rect& box, TextAlign align, const ChartFont& font, Colour colour,
                    std::string_view text) = 0;
  // The same, turned a quarter counter-clockwise about `origin` to read
  // upwards: `box` is in the turned coordinates, whose x runs up from
  // origin and whose y runs to the right of it.
  virtual void TextTurned(Point origin, const Rect& box, TextAlign align, const ChartFont& font,
                          Colour colour, std::string_view text) = 0;
  // Everything after this call is clipped to `rect` (within any clip the
  // painter had already) until the painter's user restores it.
  virtual void ClipTo(const Rect& rect) = 0;
};

}  // namespace telso::chart
