#include "platform/chart/ChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace telso::chart {
namespace {

// Values this close to a range end (relative to the step) count as on it.
constexpr double kOnEndFraction = 1e-9;

double NiceStep(double rawStep) {
  if (!(rawStep > 0) || !std::isfinite(rawStep)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(rawStep)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= rawStep * (1 - 1e-12)) return factor * power;
  }
  return 10 * power;
}

}  // namespace

AxisScale ComputeAxisScale(double dataMin, double dataMax, int pixelLength, int inflatePixels,
                           int minimumSpacingPixels, double minimumStep) {
  AxisScale scale;
  if (!(dataMin <= dataMax) || !std::isfinite(dataMin) || !std::isfinite(dataMax)) {
    dataMin = 0;
    dataMax = 0;
  }
  if (dataMin == dataMax) {
    dataMin -= 1;
    dataMax += 1;
  }
  double minimum = dataMin;
  double maximum = dataMax;
  const int usable = pixelLength - 2 * inflatePixels;
  if (inflatePixels > 0 && usable > 0) {
    const double perPixel = (dataMax - dataMin) / usable;
    minimum -= perPixel * inflatePixels;
    maximum += perPixel * inflatePixels;
  }
  scale.minimum = minimum;
  scale.maximum = maximum;

  const int labelSlots = std::max(1, pixelLength / std::max(1, minimumSpacingPixels));
  scale.step = std::max(NiceStep((maximum - minimum) / labelSlots), minimumStep);

  const double onEnd = scale.step * kOnEndFraction;
  const double first = std::ceil((minimum - onEnd) / scale.step);
  const double last = std::floor((maximum + onEnd) / scale.step);
  for (double k = first; k <= last; ++k) {
    const double value = k * scale.step;
    if (std::abs(value - minimum) <= onEnd || std::abs(value - maximum) <= onEnd) continue;
    scale.labels.push_back(value);
  }
  return scale;
}

QPointF DataMapping::ToPixel(double x, double y) const {
  const double width = plot.width() - 1;
  const double height = plot.height() - 1;
  const double px = plot.left() + (x - xMinimum) / (xMaximum - xMinimum) * width;
  const double py = plot.top() + (yMaximum - y) / (yMaximum - yMinimum) * height;
  return {px, py};
}

QRect PlotRectangle(const ChartFrame& frame) {
  const int width = frame.client.width();
  const int height = frame.client.height();
  auto withGap = [](int part) { return part > 0 ? part + kPartGap : 0; };

  const int left = width * kMarginLeftPercent / 100 + withGap(frame.leftTitleHeight) +
                   withGap(frame.leftLabelWidth) + kTickLength;
  const int right = width - width * kMarginRightPercent / 100;
  const int top = height * kMarginTopPercent / 100 + withGap(frame.titleHeight);
  const int bottom = height - height * kMarginBottomPercent / 100 - withGap(frame.footHeight) -
                     withGap(frame.bottomTitleHeight) - withGap(frame.bottomLabelHeight) -
                     kTickLength;
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

bool InPlotRectangle(const QRect& plot, QPoint point) {
  return point.x() >= plot.left() && point.x() < plot.left() + plot.width() &&
         point.y() >= plot.top() && point.y() < plot.top() + plot.height();
}

int HitTestLineSeries(std::span<const QPointF> pixels, QPointF cursor) {
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (std::abs(cursor.x() - pixels[i].x()) <= kMarkerHalfSize &&
        std::abs(cursor.y() - pixels[i].y()) <= kMarkerHalfSize) {
      return static_cast<int>(i);
    }
  }
  for (std::size_t i = 0; i + 1 < pixels.size(); ++i) {
    const QPointF a = pixels[i];
    const QPointF b = pixels[i + 1];
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    double t = lengthSquared > 0 ? QPointF::dotProduct(cursor - a, ab) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF nearest = a + t * ab;
    const QPointF offset = cursor - nearest;
    if (QPointF::dotProduct(offset, offset) <= kHitTolerance * kHitTolerance) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

QString FormatWholeLabel(double value) {
  const long long whole = std::llround(value);
  return QString::number(whole == 0 ? 0 : whole);
}

QString FormatTwoDecimalLabel(double value, QChar decimalSeparator) {
  if (std::abs(value) < 0.005) value = 0;
  QString text = QString::number(value, 'f', 2);
  text.replace(QLatin1Char('.'), decimalSeparator);
  return text;
}

}  // namespace telso::chart
