/*
 * Turns each drawing call into one PaintCall appended to calls_, so the vector's order is the
 * drawing order. Fields that a kind does not use keep their defaults. No call removes records, so
 * a painter used for two drawings holds both in a row.
 */
#include "core/chart/RecordingPainter.h"

namespace telso::chart {

int FixedMetrics::LineHeight(const ChartFont& font) const { return font.pixelSize + font.pixelSize / 4; }

int FixedMetrics::Advance(const ChartFont& font, std::string_view text) const {
  int codePoints = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the three-byte "…" counts
  // once.
  for (char byte : text) codePoints += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  // The halving rounds down before the product: three code points at 11 pixels give 3 * 5 = 15,
  // not 16.
  return codePoints * (font.pixelSize / 2);
}

void RecordingPainter::FillRectangle(const Rect& rect, Colour colour) {
  PaintCall call;
  call.kind = PaintCall::kFill;
  call.rect = rect;
  call.colour = colour;
  calls_.push_back(call);
}

void RecordingPainter::Line(Point from, Point to, Colour colour, LineStyle style, double width) {
  PaintCall call;
  call.kind = PaintCall::kLine;
  call.from = from;
  call.to = to;
  call.colour = colour;
  call.style = style;
  call.width = width;
  calls_.push_back(call);
}

void RecordingPainter::Outline(const Rect& rect, Colour colour, double width) {
  PaintCall call;
  call.kind = PaintCall::kOutline;
  call.rect = rect;
  call.colour = colour;
  call.width = width;
  calls_.push_back(call);
}

void RecordingPainter::Marker(const Rect& rect, Colour fill, Colour border) {
  PaintCall call;
  call.kind = PaintCall::kMarker;
  call.rect = rect;
  call.colour = fill;
  call.border = border;
  calls_.push_back(call);
}

void RecordingPainter::Text(const Rect& box, TextAlign align, const ChartFont& font, Colour colour,
                            std::string_view text) {
  PaintCall call;
  call.kind = PaintCall::kText;
  call.rect = box;
  call.align = align;
  call.fontPixelSize = font.pixelSize;
  call.colour = colour;
  // The record owns a copy, as the viewed characters may be gone when it is read.
  call.text = std::string(text);
  calls_.push_back(call);
}

void RecordingPainter::TextTurned(Point origin, const Rect& box, TextAlign align, const ChartFont& font,
                                  Colour colour, std::string_view text) {
  Text(box, align, font, colour, text);
  // Relies on Text having just appended its record as the last one.
  calls_.back().kind = PaintCall::kTextTurned;
  calls_.back().from = origin;
}

// Later calls are still recorded whole, not cut to this rectangle.
void RecordingPainter::ClipTo(const Rect& rect) {
  PaintCall call;
  call.kind = PaintCall::kClip;
  call.rect = rect;
  calls_.push_back(call);
}

// Returns copies, which later drawing leaves unchanged.
std::vector<PaintCall> RecordingPainter::CallsOf(PaintCall::Kind kind) const {
  std::vector<PaintCall> selected;
  for (const auto& call : calls_) {
    if (call.kind == kind) selected.push_back(call);
  }
  return selected;
}

}  // namespace telso::chart
