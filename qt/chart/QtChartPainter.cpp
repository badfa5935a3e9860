/*
 * Measures and draws the chart's texts, lines and rectangles with Qt. QtChartMetrics makes its
 * QFonts once, and both measuring and drawing look them up there, so that a text takes the room
 * the layout counted on. QtChartPainter keeps references to the QPainter and the metrics, which
 * must both outlive it, and holds the painter's state between the save in its constructor and the
 * restore in its destructor.
 */
#include "qt/chart/QtChartPainter.h"

#include <QFontMetrics>
#include <QPen>
#include <QString>

namespace telso::chart {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int QtAlignment(TextAlign align) {
  switch (align) {
    case TextAlign::kRightMiddle: return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlign::kCentreTop: break;
  }
  return Qt::AlignHCenter | Qt::AlignTop;
}

Qt::PenStyle QtPenStyle(LineStyle style) {
  switch (style) {
    case LineStyle::kDot: return Qt::DotLine;
    case LineStyle::kDashDot: return Qt::DashDotLine;
    case LineStyle::kSolid: break;
  }
  return Qt::SolidLine;
}

QFont ChartQFont(const ChartFont& font) {
  QFont qt(FromUtf8(font.family));
  qt.setStyleHint(QFont::SansSerif);
  // In pixels, not points, so the text's size against the chart does not depend on the device's
  // dpi.
  qt.setPixelSize(font.pixelSize);
  return qt;
}

}  // namespace

// 0x00804020 gives red 0x20, green 0x40 and blue 0x80; the top byte is ignored and the result is
// opaque.
QColor ToQColor(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

Colour FromQColor(const QColor& colour) {
  return static_cast<Colour>(colour.red()) | static_cast<Colour>(colour.green()) << 8 |
         static_cast<Colour>(colour.blue()) << 16;
}

QtChartMetrics::QtChartMetrics() {
  for (const ChartFont& font : {kTitleFont, kAxisTitleFont, kLabelFont})
    fonts_.push_back({font, ChartQFont(font)});
}

// The reference points into fonts_, which is filled in the constructor and not grown afterwards.
const QFont& QtChartMetrics::Font(const ChartFont& font) const {
  for (const auto& entry : fonts_) {
    if (entry.font == font) return entry.qt;
  }
  // Only the chart's own fonts are asked for; any other is one of them.
  return fonts_.back().qt;
}

int QtChartMetrics::LineHeight(const ChartFont& font) const { return QFontMetrics(Font(font)).height(); }

int QtChartMetrics::Advance(const ChartFont& font, std::string_view text) const {
  return QFontMetrics(Font(font)).horizontalAdvance(FromUtf8(text));
}

std::string QtChartMetrics::ElideRight(const ChartFont& font, std::string_view text, int room) const {
  return QFontMetrics(Font(font)).elidedText(FromUtf8(text), Qt::ElideRight, room).toStdString();
}

QtChartPainter::QtChartPainter(QPainter& painter, const QtChartMetrics& metrics)
    : painter_(painter), metrics_(metrics) {
  painter_.save();
}

QtChartPainter::~QtChartPainter() { painter_.restore(); }

// Skips setting a font the painter already has. That relies on font_ matching the painter:
// TextTurned calls this before its own save, so its restore brings back the same font.
void QtChartPainter::UseFont(const ChartFont& font) {
  if (font_.pixelSize != 0 && font_ == font) return;
  painter_.setFont(metrics_.Font(font));
  font_ = font;
}

void QtChartPainter::FillRectangle(const Rect& rect, Colour colour) {
  painter_.fillRect(ToQRect(rect), ToQColor(colour));
}

void QtChartPainter::Line(Point from, Point to, Colour colour, LineStyle style, double width) {
  painter_.setPen(QPen(ToQColor(colour), width, QtPenStyle(style)));
  painter_.drawLine(from.x, from.y, to.x, to.y);
}

void QtChartPainter::Outline(const Rect& rect, Colour colour, double width) {
  painter_.setPen(QPen(ToQColor(colour), width));
  // drawRect puts the right and bottom lines one pixel past the size: at x 0 and width 10 the line
  // would fall on 10, and with 1 taken off it falls on 9, inside the rectangle.
  painter_.drawRect(ToQRect(rect).adjusted(0, 0, -1, -1));
}

void QtChartPainter::Marker(const Rect& rect, Colour fill, Colour border) {
  // The outline as a filled square under the fill: both are then rounded
  // alike, so on a scaled screen the fill neither sticks out of the outline
  // nor leaves a gap inside it.
  painter_.fillRect(ToQRect(rect), ToQColor(border));
  // A 7 by 7 marker gets a 5 by 5 fill, which leaves a border of 1 on each side.
  painter_.fillRect(ToQRect(rect).adjusted(1, 1, -1, -1), ToQColor(fill));
}

void QtChartPainter::Text(const Rect& box, TextAlign align, const ChartFont& font, Colour colour,
                          std::string_view text) {
  UseFont(font);
  painter_.setPen(ToQColor(colour));
  painter_.drawText(ToQRect(box), QtAlignment(align), FromUtf8(text));
}

void QtChartPainter::TextTurned(Point origin, const Rect& box, TextAlign align, const ChartFont& font,
                                Colour colour, std::string_view text) {
  UseFont(font);
  painter_.setPen(ToQColor(colour));
  painter_.save();
  // Moved first, so that the turn is about `origin`. The box is then in turned coordinates, x
  // running up and y to the right: (10, 5) lands 10 above and 5 right of the origin.
  painter_.translate(origin.x, origin.y);
  painter_.rotate(-90);
  painter_.drawText(ToQRect(box), QtAlignment(align), FromUtf8(text));
  painter_.restore();
}

// Intersecting keeps a clip the painter came with; further calls only narrow it, until the
// destructor's restore.
void QtChartPainter::ClipTo(const Rect& rect) { painter_.setClipRect(ToQRect(rect), Qt::IntersectClip); }

}  // namespace telso::chart
