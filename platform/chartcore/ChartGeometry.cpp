#include "platform/chart/ChartGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace telso::chart {
namespace {

// Values this close to a range end (relative to the step) count as on it.
constexpr double kOnEndFraction = 1e-9;

constexpr double kLargest = std::numeric_limits<double>::max();

// A range narrower than this share of its ends' magnitude is widened to it:
// closer values could not be told apart in labels or pixels, and a label
// step that small would not even move the label values.
constexpr double kNarrowestShare = 1e-12;
// Nor narrower than this in absolute terms, which keeps the range's halves
// clear of the subnormal numbers.
constexpr double kNarrowestSpan = 1e-300;

// The largest step: ten times it is no longer a finite double.
constexpr double kLargestStep = 1e308;

// No axis is long enough for more label places than this.
constexpr int kMaxLabelSlots = 4096;

// Where any pixel coordinate stops: far outside every chart, yet well inside
// int and the painter's own coordinate range.
constexpr double kPixelLimit = 1 << 20;

double NiceStep(double rawStep) {
  if (!(rawStep > 0)) return 1;
  if (rawStep >= kLargestStep) return kLargestStep;
  const double power = std::pow(10.0, std::floor(std::log10(rawStep)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= rawStep * (1 - 1e-12)) return factor * power;
  }
  return 10 * power;
}

// Half a range end, rounded outwards where halving rounds at all (below
// the normal doubles), so that the range still holds the value.
double HalfBelow(double value) {
  const double half = value / 2;
  return 2 * half > value ? std::nextafter(half, -kLargest) : half;
}
double HalfAbove(double value) {
  const double half = value / 2;
  return 2 * half < value ? std::nextafter(half, kLargest) : half;
}

// Keeps half a range end where twice it is still finite.
double SaturateHalf(double half) { return std::clamp(half, -kLargest / 2, kLargest / 2); }

double ClampPixel(double pixel, int fallback) {
  if (std::isnan(pixel)) return fallback;
  return std::clamp(pixel, -kPixelLimit, kPixelLimit);
}

}  // namespace

AxisScale ComputeAxisScale(double dataMin, double dataMax, int pixelLength, int inflatePixels,
                           int minimumSpacingPixels, double minimumStep) {
  AxisScale scale;
  if (!(dataMin <= dataMax)) {
    dataMin = 0;
    dataMax = 0;
  }
  // The range is worked out in halves of its values, so that neither its
  // width nor its inflation can overflow even between the largest doubles
  // of either sign; halving is exact above the subnormal numbers, so
  // ordinary values come out the same as in whole values. An overflowed
  // value stands at the largest finite one.
  dataMin = std::clamp(dataMin, -kLargest, kLargest);
  dataMax = std::clamp(dataMax, -kLargest, kLargest);
  double low = HalfBelow(dataMin);
  double high = HalfAbove(dataMax);
  const double narrowest =
      std::max(std::max(std::abs(low), std::abs(high)) * kNarrowestShare, kNarrowestSpan);
  if (dataMin == dataMax) {
    const double open = std::max(0.5, narrowest);  // one unit each side in whole values
    low = SaturateHalf(low - open);
    high = SaturateHalf(high + open);
  } else if (high - low < narrowest) {
    const double centre = low / 2 + high / 2;
    low = SaturateHalf(std::min(low, centre - narrowest / 2));
    high = SaturateHalf(std::max(high, centre + narrowest / 2));
  }
  const int usable = pixelLength - 2 * inflatePixels;
  if (inflatePixels > 0 && usable > 0) {
    const double perPixel = (high - low) / usable;
    low = SaturateHalf(low - perPixel * inflatePixels);
    high = SaturateHalf(high + perPixel * inflatePixels);
  }
  scale.minimum = 2 * low;
  scale.maximum = 2 * high;

  const int labelSlots = std::clamp(pixelLength / std::max(1, minimumSpacingPixels), 1, kMaxLabelSlots);
  scale.step = std::max(NiceStep((high - low) / labelSlots * 2), minimumStep);

  const double onEnd = scale.step * kOnEndFraction;
  const double first = std::ceil((low - onEnd / 2) / scale.step * 2);
  const double last = std::floor((high + onEnd / 2) / scale.step * 2);
  if (!std::isfinite(first) || !std::isfinite(last)) return scale;
  // The step fits at most labelSlots + 1 labels into the range; the bound
  // holds the loop however the division above rounded.
  for (int i = 0; i <= labelSlots + 1 && first + i <= last; ++i) {
    const double value = (first + i) * scale.step;
    if (!std::isfinite(value)) break;
    if (std::abs(value - scale.minimum) <= onEnd || std::abs(value - scale.maximum) <= onEnd) {
      continue;
    }
    scale.labels.push_back(value);
  }
  return scale;
}

QPointF DataMapping::ToPixel(double x, double y) const {
  const double width = plot.width() - 1;
  const double height = plot.height() - 1;
  // Halves again: the difference of any two finite values stays finite.
  const double px = plot.left() + (x / 2 - xMinimum / 2) / (xMaximum / 2 - xMinimum / 2) * width;
  const double py = plot.top() + (yMaximum / 2 - y / 2) / (yMaximum / 2 - yMinimum / 2) * height;
  return {ClampPixel(px, plot.left()), ClampPixel(py, plot.top())};
}

QRect PlotRectangle(const ChartFrame& frame) {
  const int width = frame.client.width();
  const int height = frame.client.height();
  auto withGap = [](int part) { return part > 0 ? part + kPartGap : 0; };

  // Labels of huge values could leave no room for the data: their column
  // takes at most half of the width, and its texts are cut at its edge.
  const int labelWidth = std::clamp(frame.leftLabelWidth, 0, width / 2);
  const int left =
      width * kMarginLeftPercent / 100 + withGap(frame.leftTitleHeight) + withGap(labelWidth) + kTickLength;
  const int right = width - width * kMarginRightPercent / 100;
  const int top = height * kMarginTopPercent / 100 + withGap(frame.titleHeight);
  const int bottom = height - height * kMarginBottomPercent / 100 - withGap(frame.footHeight) -
                     withGap(frame.bottomTitleHeight) - withGap(frame.bottomLabelHeight) - kTickLength;
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

int LeftLabelRoom(const QRect& plot, int clientWidth, int leftTitleHeight) {
  const int titleRight =
      clientWidth * kMarginLeftPercent / 100 + (leftTitleHeight > 0 ? leftTitleHeight + kPartGap : 0);
  return std::max(0, plot.left() - kTickLength - kPartGap - titleRight);
}

QString FitLabel(const QString& text, const QFontMetrics& metrics, int room) {
  // The layout measured the labels by their advance, so the same measure
  // decides; the ellipsis's own measure would cut labels that fit.
  if (metrics.horizontalAdvance(text) <= room) return text;
  return metrics.elidedText(text, Qt::ElideRight, room);
}

bool InPlotRectangle(const QRect& plot, QPoint point) {
  return point.x() >= plot.left() && point.x() < plot.left() + plot.width() && point.y() >= plot.top() &&
         point.y() < plot.top() + plot.height();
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
  // Beyond what a long long holds, every double is a whole number already.
  if (!(std::abs(value) < 0x1p62)) return QString::number(value, 'f', 0);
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
