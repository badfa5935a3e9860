// The chart's painter interface (core/chart/ChartPainter.h) on Qt:
// metrics from QFontMetrics of the chart's fonts, drawing with a QPainter.
// Texts are UTF-8 in the chart and QStrings here.
#pragma once

#include "core/chart/ChartPainter.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <vector>

namespace telso::chart {

// The platform colour 0x00BBGGRR as a QColor, and back (alpha dropped).
QColor ToQColor(std::uint32_t colour);
Colour FromQColor(const QColor& colour);

inline QRect ToQRect(const Rect& rect) { return QRect(rect.x, rect.y, rect.width, rect.height); }
inline Rect FromQRect(const QRect& rect) { return Rect{rect.x(), rect.y(), rect.width(), rect.height()}; }
inline QPointF ToQPointF(PointF point) { return QPointF(point.x, point.y); }

// Measures with the chart's fonts as Qt resolves them ("Arial" with a
// sans-serif fallback, at the font's pixel size). Its fonts are made when
// it is constructed, so one object serves one thread.
class QtChartMetrics : public ChartMetrics {
 public:
  QtChartMetrics();

  int LineHeight(const ChartFont& font) const override;
  int Advance(const ChartFont& font, std::string_view text) const override;
  // QFontMetrics::elidedText, cut at the right.
  std::string ElideRight(const ChartFont& font, std::string_view text, int room) const override;

  const QFont& Font(const ChartFont& font) const;

 private:
  struct Entry {
    ChartFont font;
    QFont qt;
  };
  std::vector<Entry> fonts_;
};

// Draws with `painter`, whose origin is the chart's client origin. The
// painter's state (pen, font, clip) is saved when this is made and restored
// when it goes; the brush is left as the painter has it.
class QtChartPainter : public ChartPainter {
 public:
  QtChartPainter(QPainter& painter, const QtChartMetrics& metrics);
  ~QtChartPainter() override;
  QtChartPainter(const QtChartPainter&) = delete;
  QtChartPainter& operator=(const QtChartPainter&) = delete;

  int LineHeight(const ChartFont& font) const override { return metrics_.LineHeight(font); }
  int Advance(const ChartFont& font, std::string_view text) const override {
    return metrics_.Advance(font, text);
  }
  std::string ElideRight(const ChartFont& font, std::string_view text, int room) const override {
    return metrics_.ElideRight(font, text, room);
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

 private:
  void UseFont(const ChartFont& font);

  QPainter& painter_;
  const QtChartMetrics& metrics_;
  ChartFont font_{};  // the painter's font since this was made, pixel size 0 for none yet
};

}  // namespace telso::chart
