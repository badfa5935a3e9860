// A painter that draws nothing: it keeps every call the chart makes, with
// fixed text metrics, so that the chart's layout and drawing can be checked
// without any toolkit.
//
// Metrics: a line of text is pixelSize + pixelSize / 4 high, and every code
// point advances pixelSize / 2 pixels (an 11-pixel label: 13 high, 5 per
// character). ElideRight is the default one of ChartMetrics.
#pragma once

#include "core/chart/ChartPainter.h"

#include <string>
#include <string_view>
#include <vector>

namespace telso::chart {

class FixedMetrics : public ChartMetrics {
 public:
  int LineHeight(const ChartFont& font) const override;
  int Advance(const ChartFont& font, std::string_view text) const override;
};

struct PaintCall {
  enum Kind { kFill, kLine, kOutline, kMarker, kText, kTextTurned, kClip };
  Kind kind = kFill;
  Rect rect;          // kFill, kOutline, kMarker, kClip; the box of a text
  Point from, to;     // kLine; the origin of a turned text (from)
  Colour colour = 0;  // the fill, the line, the frame, the text
  Colour border = 0;  // kMarker
  LineStyle style = LineStyle::kSolid;
  double width = 0;  // kLine, kOutline
  TextAlign align = TextAlign::kCentreTop;
  int fontPixelSize = 0;  // texts
  std::string text;
};

class RecordingPainter : public ChartPainter {
 public:
  int LineHeight(const ChartFont& font) const override { return metrics_.LineHeight(font); }
  int Advance(const ChartFont& font, std::string_view text) const override {
    return metrics_.Advance(font, text);
  }

  void FillRectangle(const Rect& rect, Colour colour) override;
  void Line(Point from, Point to, Colour colour, LineStyle style, double width) override;
  void Outline(const Rect& rect, Colour colour, double width) override;
  void Marker(const Rect& rect, Colour fill, Colour border) override;
  void Text(const Rect& box, TextAlign align, const ChartFont& font, Colour colour,
            std::string_view text) override;
  void TextTurned(Point origin, const Rect& box, TextAlign align, const ChartFont& font, Colour colour,
                  std::string_view text) override;
  void ClipTo(const Rect& rect) override;

  const std::vector<PaintCall>& Calls() const { return calls_; }
  // The calls of one kind, in their order.
  std::vector<PaintCall> CallsOf(PaintCall::Kind kind) const;

 private:
  FixedMetrics metrics_;
  std::vector<PaintCall> calls_;
};

}  // namespace telso::chart
