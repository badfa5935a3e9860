#include "core/chart/ChartGeometry.h"

#include <algorithm>
#include <charconv>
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

// The value with `decimals` digits after a full stop, exactly rounded, an
// exact half away from zero. std::to_chars is exact but takes a half to the
// even digit, so a half is found first: it has one digit more than asked
// for, a 5, and nothing after it.
std::string FixedDecimals(double value, int decimals) {
  char buffer[400];  // the largest double has 309 digits
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  // A half needs a fraction: doubles of 2^53 and more are whole.
  if (!(std::abs(value) < 0x1p53)) return text;
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const double fraction = value - std::trunc(value);  // exact
  const double scaled = fraction * (scale * 2);       // an odd whole number for a half
  const bool exact = std::fma(fraction, scale * 2, -scaled) == 0;
  if (!exact || scaled != std::trunc(scaled) || std::fmod(scaled, 2) == 0) return text;
  // to_chars went to the even neighbour: where it went towards zero, add
  // one unit of the last digit to the magnitude.
  char longer[400];
  const auto more =
      std::to_chars(longer, longer + sizeof longer, std::abs(value), std::chars_format::fixed, decimals + 1);
  const std::string digits(longer, more.ptr);  // ends in the 5
  std::string magnitude = text.front() == '-' ? text.substr(1) : text;
  if (magnitude == digits.substr(0, digits.size() - (decimals > 0 ? 1 : 2))) {
    for (std::size_t i = magnitude.size(); i-- > 0;) {
      if (magnitude[i] == '.') continue;
      if (magnitude[i] != '9') {
        ++magnitude[i];
        break;
      }
      magnitude[i] = '0';
      if (i == 0) magnitude.insert(magnitude.begin(), '1');
    }
  }
  return (value < 0 ? "-" : "") + magnitude;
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

PointF DataMapping::ToPixel(double x, double y) const {
  const double width = plot.width - 1;
  const double height = plot.height - 1;
  // Halves again: the difference of any two finite values stays finite.
  const double px = plot.x + (x / 2 - xMinimum / 2) / (xMaximum / 2 - xMinimum / 2) * width;
  const double py = plot.y + (yMaximum / 2 - y / 2) / (yMaximum / 2 - yMinimum / 2) * height;
  return {ClampPixel(px, plot.x), ClampPixel(py, plot.y)};
}

Rect PlotRectangle(const ChartFrame& frame) {
  const int width = frame.client.width;
  const int height = frame.client.height;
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
  return Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

int LeftLabelRoom(const Rect& plot, int clientWidth, int leftTitleHeight) {
  const int titleRight =
      clientWidth * kMarginLeftPercent / 100 + (leftTitleHeight > 0 ? leftTitleHeight + kPartGap : 0);
  return std::max(0, plot.x - kTickLength - kPartGap - titleRight);
}

bool InPlotRectangle(const Rect& plot, Point point) {
  return point.x >= plot.x && point.x < plot.x + plot.width && point.y >= plot.y &&
         point.y < plot.y + plot.height;
}

int HitTestLineSeries(std::span<const PointF> pixels, PointF cursor) {
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (std::abs(cursor.x - pixels[i].x) <= kMarkerHalfSize &&
        std::abs(cursor.y - pixels[i].y) <= kMarkerHalfSize) {
      return static_cast<int>(i);
    }
  }
  for (std::size_t i = 0; i + 1 < pixels.size(); ++i) {
    const PointF a = pixels[i];
    const double abX = pixels[i + 1].x - a.x;
    const double abY = pixels[i + 1].y - a.y;
    const double lengthSquared = abX * abX + abY * abY;
    double t = lengthSquared > 0 ? ((cursor.x - a.x) * abX + (cursor.y - a.y) * abY) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double offsetX = cursor.x - (a.x + t * abX);
    const double offsetY = cursor.y - (a.y + t * abY);
    if (offsetX * offsetX + offsetY * offsetY <= kHitTolerance * kHitTolerance) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string FormatWholeLabel(double value) {
  // Beyond what a long long holds, every double is a whole number already.
  if (!(std::abs(value) < 0x1p62)) return FixedDecimals(value, 0);
  const long long whole = std::llround(value);
  return std::to_string(whole == 0 ? 0 : whole);
}

std::string FormatTwoDecimalLabel(double value, std::string_view decimalSeparator) {
  if (std::abs(value) < 0.005) value = 0;
  std::string text = FixedDecimals(value, 2);
  const auto point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, decimalSeparator);
  return text;
}

}  // namespace telso::chart
