// Fuzzes what a result file can reach: loading, unscrambling, reading the
// record, the three number conversions, and the chart of the result: its
// automatic axes and the pixel mapping the window and the chart command use.
//
// Input: byte 0 is the decimal separator; byte 1 chooses how the rest is
// taken: even, as the file's bytes; odd, as a plain record that is scrambled
// with the key first, so that mutations and comparison hints act on the
// record's own text. The last two bytes also place a cursor for the hit test.
#include "core/analysis/NumberConversion.h"
#include "core/analysis/RecordLines.h"
#include "core/analysis/ResultFile.h"
#include "core/text/Cp1251.h"

#include "core/chart/ChartGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kKey = "qjvxkzmwp";

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

using namespace telso::chart;

// Roughly the window's measures: Arial 15 px titles, 13 px axis titles,
// 11 px labels whose digits are about 6 px wide.
constexpr int kLineHeight = 18;
constexpr int kAxisTitleHeight = 15;
constexpr int kLabelHeight = 13;
constexpr int kDigitWidth = 6;
constexpr int kLeftSpacing = 2 * kLabelHeight;
constexpr int kBottomSpacing = 4 * kDigitWidth + 8;
constexpr double kPixelBound = 1 << 21;

void CheckScale(const AxisScale& scale, double dataMin, double dataMax, int pixels, int spacing) {
  constexpr double kMax = std::numeric_limits<double>::max();
  Check(std::isfinite(scale.minimum) && std::isfinite(scale.maximum), "finite range");
  Check(scale.minimum < scale.maximum, "open range");
  Check(scale.minimum <= std::max(dataMin, -kMax) && scale.maximum >= std::min(dataMax, kMax),
        "range holds the data");
  Check(std::isfinite(scale.step) && scale.step > 0, "finite step");
  Check(scale.labels.size() <= static_cast<std::size_t>(std::max(1, pixels / spacing) + 2),
        "bounded label count");
  for (std::size_t i = 0; i < scale.labels.size(); ++i) {
    Check(scale.labels[i] > scale.minimum && scale.labels[i] < scale.maximum, "label inside");
    Check(i == 0 || scale.labels[i] > scale.labels[i - 1], "labels ascending");
  }
}

bool Near(const PointF& pixel, const Rect& plot) {
  return pixel.x >= plot.Left() - 1 && pixel.x <= plot.Right() + 1 && pixel.y >= plot.Top() - 1 &&
         pixel.y <= plot.Bottom() + 1;
}

void CheckPixel(const PointF& pixel) {
  Check(std::abs(pixel.x) <= kPixelBound && std::abs(pixel.y) <= kPixelBound, "bounded pixel");
  const Point rounded = Rounded(pixel);
  Check(std::abs(rounded.x) <= kPixelBound && std::abs(rounded.y) <= kPixelBound, "bounded int pixel");
}

// The chart of a result as the window lays it out: four series over tasks
// 1 to 5, markers on the times.
void ChartOf(const telso::analysis::AnalysisResult& result, Size client, PointF cursor) {
  std::vector<double> values;
  for (const auto& p : result.points) values.push_back(p.y);
  for (double v : {result.reference.mean, result.reference.upper, result.reference.lower})
    values.push_back(v);
  const double yMin = *std::min_element(values.begin(), values.end());
  const double yMax = *std::max_element(values.begin(), values.end());

  ChartFrame frame;
  frame.client = client;
  frame.titleHeight = 2 * kLineHeight;
  frame.footHeight = kLineHeight;
  frame.leftTitleHeight = kAxisTitleHeight;
  frame.bottomTitleHeight = kAxisTitleHeight;
  frame.bottomLabelHeight = kLabelHeight;
  const AxisScale first =
      ComputeAxisScale(yMin, yMax, PlotRectangle(frame).height - 1, kMarkerInflatePixels, kLeftSpacing, 0);
  int widest = 0;
  for (double label : first.labels) {
    const std::string text = FormatTwoDecimalLabel(label, ",");
    Check(text.size() <= 330, "label text of a double");
    widest = std::max(widest, static_cast<int>(text.size()) * kDigitWidth);
  }
  frame.leftLabelWidth = widest;
  const Rect plot = PlotRectangle(frame);
  Check(plot.width >= 0 && plot.height >= 0, "plot size");

  const int yPixels = plot.height - 1;
  const int xPixels = plot.width - 1;
  const AxisScale yScale = ComputeAxisScale(yMin, yMax, yPixels, kMarkerInflatePixels, kLeftSpacing, 0);
  const AxisScale xScale = ComputeAxisScale(1, 5, xPixels, kMarkerInflatePixels, kBottomSpacing, 1);
  CheckScale(yScale, yMin, yMax, yPixels, kLeftSpacing);
  CheckScale(xScale, 1, 5, xPixels, kBottomSpacing);
  const DataMapping mapping{plot, xScale.minimum, xScale.maximum, yScale.minimum, yScale.maximum};
  const bool roomy = plot.width > 2 * kMarkerInflatePixels && plot.height > 2 * kMarkerInflatePixels;

  std::vector<PointF> pixels;
  for (const auto& p : result.points) {
    const PointF pixel = mapping.ToPixel(p.x, p.y);
    CheckPixel(pixel);
    if (roomy) Check(Near(pixel, plot), "every time is drawn inside the plot");
    pixels.push_back(pixel);
  }
  for (double v : {result.reference.mean, result.reference.upper, result.reference.lower}) {
    CheckPixel(mapping.ToPixel(3, v));
  }
  for (double label : yScale.labels) {
    const PointF pixel = mapping.ToPixel(0, label);
    CheckPixel(pixel);
    if (roomy) Check(pixel.y >= plot.Top() - 1 && pixel.y <= plot.Bottom() + 1, "label inside the plot");
  }
  for (double label : xScale.labels) {
    CheckPixel(mapping.ToPixel(label, 0));
    Check(FormatWholeLabel(label).size() <= 320, "whole label text");
  }
  const int hit = HitTestLineSeries(pixels, cursor);
  Check(hit >= -1 && hit < static_cast<int>(pixels.size()), "hit test index");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telso::analysis;
  if (size < 2) return 0;
  const char separator = static_cast<char>(data[0]);
  const bool plainInput = (data[1] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string scrambled = plainInput ? ScrambleText(rest, kKey) : std::string();
  const std::string_view file = plainInput ? std::string_view(scrambled) : rest;

  std::string plain;
  try {
    plain = DecodeResultBytes(file, kKey);
  } catch (const AnalysisError&) {
    return 0;  // beyond the memo capacity
  }
  Check(plain.find('\0') == std::string::npos, "no NUL after unscrambling");
  Check(telso::text::Utf8ToCp1251(telso::text::Cp1251ToUtf8(plain)) == plain, "Windows-1251 round trip");

  try {
    const AnalysisResult result = AnalyseRecord(plain, separator);
    for (const std::string& line : result.report) Check(line.size() <= kMaxLineLength, "line length");
    for (const TaskPoint& p : result.points) {
      Check(p.colour == clGreen || p.colour == clRed, "point colour");
      Check(std::isfinite(p.y), "finite time");
    }
    Check(std::isfinite(result.mean) && std::isfinite(result.sd), "finite mean and SD");
    const PointF cursor{data[size - 2] * 4.0, data[size - 1] * 1.5};
    ChartOf(result, Size{1023, 369}, cursor);
    ChartOf(result, Size{1 + data[size - 1] % 200, 1 + data[size - 2] % 120}, cursor);
  } catch (const AnalysisError&) {
  }

  // The raw bytes as a single field, for the conversions' own edge cases.
  const std::string_view field = rest.substr(0, 64);
  ScanAnswer(field);
  try {
    Check(std::isfinite(ConvertFloat(field, separator)), "finite float");
  } catch (const AnalysisError&) {
  }
  try {
    ConvertInteger(field);
  } catch (const AnalysisError&) {
  }
  return 0;
}
