/*
 * Checks the chart's geometry without drawing: how a data range becomes a labelled axis, frame
 * sizes become the plot rectangle, values become pixels, a cursor finds a point, and numbers
 * become label text. The tests call free functions and small value types directly and share no
 * state beyond constants for extreme doubles. Extreme input matters because later steps need
 * finite, bounded results, for instance when a pixel is rounded to int.
 */
#include "core/chart/ChartGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace telso::chart {
namespace {

TEST(AxisScale, InflatedRangeLeavesRoomForMarkersAndNoLabelOnAnEnd) {
  // Tasks 1..5 over 1000 pixels with markers reaching 5 pixels out.
  const AxisScale scale = ComputeAxisScale(1, 5, 1000, 5, 40, 1);
  // The five pixels are measured on the widened axis, not on the data: its range r solves r = 4 +
  // 10r / 1000, so r is about 4.0404 and each end moves out by about 0.0202.
  const double perPixel = (scale.maximum - scale.minimum) / 1000;
  EXPECT_NEAR(1 - scale.minimum, 5 * perPixel, 1e-9);
  EXPECT_NEAR(scale.maximum - 5, 5 * perPixel, 1e-9);
  EXPECT_EQ(scale.step, 1);
  EXPECT_EQ(scale.labels, (std::vector<double>{1, 2, 3, 4, 5}));

  // Without inflation the data ends are the axis ends, and get no label.
  const AxisScale flat = ComputeAxisScale(1, 5, 1000, 0, 40, 1);
  EXPECT_EQ(flat.minimum, 1);
  EXPECT_EQ(flat.maximum, 5);
  EXPECT_EQ(flat.labels, (std::vector<double>{2, 3, 4}));
}

TEST(AxisScale, StepIsOneTwoOrFiveTimesAPowerOfTenAndKeepsLabelsApart) {
  // The range is divided by the slots (pixels / spacing) and raised to the next 1, 2 or 5 times a
  // power of ten. In the last row 11.1 / 5 = 2.22 becomes 5. In the row before, 4 / 25 = 0.16
  // would give 0.2, but the minimum step lifts it to 1.
  struct Case {
    double min, max;
    int pixels, spacing;
    double minimumStep, step;
  } cases[] = {
      {0, 10, 100, 20, 0, 2},                                // 5 slots of 2
      {0, 10, 100, 10, 0, 1},                                // 10 slots
      {0, 1, 300, 30, 0, 0.1},    {0, 100, 100, 30, 0, 50},  // 3 slots: 33.3 rounds up to 50
      {1, 5, 1000, 40, 1, 1},                                // never below the minimum step
      {-3.2, 7.9, 200, 40, 0, 5},
  };
  for (const auto& c : cases) {
    const AxisScale scale = ComputeAxisScale(c.min, c.max, c.pixels, 0, c.spacing, c.minimumStep);
    EXPECT_DOUBLE_EQ(scale.step, c.step) << c.min << ".." << c.max;
    for (double label : scale.labels) {
      EXPECT_GT(label, scale.minimum);
      EXPECT_LT(label, scale.maximum);
    }
  }
}

TEST(AxisScale, FlatOrEmptyDataStillGetsAnAxis) {
  const AxisScale flat = ComputeAxisScale(12.5, 12.5, 300, 0, 30, 0);
  EXPECT_EQ(flat.minimum, 11.5);
  EXPECT_EQ(flat.maximum, 13.5);
  // A minimum above the maximum describes no range, so the test asks for an axis of positive
  // length and not for particular ends.
  const AxisScale empty = ComputeAxisScale(1, -1, 300, 5, 30, 0);
  EXPECT_LT(empty.minimum, empty.maximum);
}

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ranges a hostile record can give: each must come out finite, hold its
// data, and carry few, distinct labels inside it.
TEST(AxisScale, HostileRangesGiveAFiniteAxisWithFewLabels) {
  const struct Case {
    const char* name;
    double min, max;
    int pixels, inflate;
  } cases[] = {
      {"flat at 1e300, one unit is lost", 1e300, 1e300, 300, 7},
      {"flat at the largest double", kMax, kMax, 300, 7},
      {"flat at the lowest double", -kMax, -kMax, 300, 0},
      {"the whole double range", -kMax, kMax, 300, 7},
      {"the whole range on a tiny axis", -kMax, kMax, 15, 7},
      {"the whole range on one pixel", -kMax, kMax, 1, 7},
      {"an overflowed mean + 2 SD", -kInf, kInf, 300, 7},
      {"one end overflowed", 0, kInf, 300, 7},
      {"one step of a double at 1e300", 1e300, std::nextafter(1e300, kInf), 300, 7},
      {"one step of a double at 1e15", 1e15, std::nextafter(1e15, kInf), 300, 7},
      {"flat where a unit is two steps", 1e16, 1e16, 300, 7},
      {"subnormal range", 0, 5e-324, 300, 7},
      {"flat subnormal", 5e-324, 5e-324, 300, 7},
      {"subnormal end that halving rounds", -0x0.024d116e1cc55p-1022, 0x1.039d66589688p-104, -1, 7},
      {"huge and tiny", -1e-300, 1.7e308, 300, 7},
      {"no axis length", 1, 1e300, 0, 7},
      {"negative axis length", -1e300, 1e300, -40, 7},
  };
  for (const auto& c : cases) {
    const AxisScale scale = ComputeAxisScale(c.min, c.max, c.pixels, c.inflate, 26, 0);
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::isfinite(scale.minimum));
    ASSERT_TRUE(std::isfinite(scale.maximum));
    EXPECT_LT(scale.minimum, scale.maximum);
    // A finite axis cannot hold an infinite end, so the largest finite value of the same sign
    // stands in: for -kInf the bound is -kMax.
    EXPECT_LE(scale.minimum, std::max(c.min, -kMax));
    EXPECT_GE(scale.maximum, std::min(c.max, kMax));
    EXPECT_TRUE(std::isfinite(scale.step) && scale.step > 0) << scale.step;
    // One label a slot plus two: 300 / 26 = 11 allows 13. An axis shorter than a slot, or of no or
    // negative length, counts as one slot and may carry 3.
    EXPECT_LE(static_cast<int>(scale.labels.size()), std::max(1, c.pixels / 26) + 2);
    for (std::size_t i = 0; i < scale.labels.size(); ++i) {
      EXPECT_GT(scale.labels[i], scale.minimum);
      EXPECT_LT(scale.labels[i], scale.maximum);
      // Strict order also rules out duplicates, which appear when a step is smaller than the gap
      // between neighbouring doubles and adding it changes nothing.
      if (i > 0) {
        EXPECT_GT(scale.labels[i], scale.labels[i - 1]);
      }
    }
  }
  // NaN stays out of the table because ordered comparisons with it are false, so the check that
  // the axis holds its data could not pass. The limit is again 11 + 2 labels.
  const AxisScale nan = ComputeAxisScale(kNaN, 5, 300, 7, 26, 0);
  EXPECT_LT(nan.minimum, nan.maximum);
  EXPECT_LT(nan.labels.size(), 14u);
}

TEST(AxisScale, FlatRangeAtAHugeValueIsOpenedByAShareOfIt) {
  // Adding 1 to 1e300 gives 1e300 again, so the one unit used for ordinary flat data would leave
  // the range empty. The opening is 1e-12 of the value instead: 1e288 each way.
  const AxisScale scale = ComputeAxisScale(1e300, 1e300, 300, 0, 30, 0);
  EXPECT_DOUBLE_EQ(scale.minimum, 1e300 - 1e288);
  EXPECT_DOUBLE_EQ(scale.maximum, 1e300 + 1e288);
  // Labels a whole step apart, although a step is only a few thousand
  // doubles at this magnitude.
  ASSERT_GE(scale.labels.size(), 3u);
  EXPECT_NEAR(scale.labels[1] - scale.labels[0], scale.step, scale.step * 1e-3);
}

TEST(DataMapping, HostileValuesMapToBoundedPixels) {
  const Rect plot{10, 20, 101, 51};
  // The length of this range, kMax - (-kMax), overflows to infinity, so a plain difference cannot
  // give the scale; the middle must still land on the centre pixel.
  const DataMapping whole{plot, -kMax, kMax, -kMax, kMax};
  EXPECT_EQ(whole.ToPixel(-kMax, kMax), (PointF{10, 20}));
  EXPECT_EQ(whole.ToPixel(kMax, -kMax), (PointF{110, 70}));
  EXPECT_EQ(whole.ToPixel(0, 0), (PointF{60, 45}));

  const DataMapping flat{plot, 3, 3, 1e300, 1e300};  // no range at all
  // 1e300 on a range of 1e-300 is a ratio of 1e600, beyond any double, so results need a bound
  // even where the range is not zero.
  const DataMapping narrow{plot, 1, 5, 0, 1e-300};
  for (const DataMapping& mapping : {whole, flat, narrow}) {
    for (double value : {kInf, -kInf, kNaN, kMax, -kMax, 1e300, 0.0}) {
      const PointF pixel = mapping.ToPixel(value, value);
      for (double coordinate : {pixel.x, pixel.y}) {
        ASSERT_TRUE(std::isfinite(coordinate)) << value;
        // 2097152 is far inside int, which is what lets the rounding below convert without
        // overflow.
        ASSERT_LE(std::abs(coordinate), 1 << 21) << value;
      }
      const Point rounded = Rounded(pixel);  // safe for int
      EXPECT_EQ(rounded.x, std::round(pixel.x));
    }
  }
}

TEST(PlotRectangle, HugeLeftLabelsTakeAtMostHalfTheWidth) {
  ChartFrame frame;
  frame.client = Size{1000, 500};
  frame.leftTitleHeight = 15;
  frame.leftLabelWidth = 40;
  const Rect normal = PlotRectangle(frame);
  // LeftLabelRoom undoes the sum made by PlotRectangle: the left edge less margin, title, gaps and
  // ticks gives back the 40 pixels.
  EXPECT_EQ(LeftLabelRoom(normal, 1000, 15), 40);
  frame.leftLabelWidth = 2000;
  const Rect huge = PlotRectangle(frame);
  EXPECT_EQ(huge.Left(), 10 + 15 + kPartGap + 500 + kPartGap + kTickLength);
  EXPECT_EQ(huge.Right(), normal.Right());
  EXPECT_EQ(LeftLabelRoom(huge, 1000, 15), 500);
  // A title height of 0 gives back the title's gap too, not just its 15 pixels.
  EXPECT_EQ(LeftLabelRoom(huge, 1000, 0), 500 + 15 + kPartGap);
}

TEST(DataMapping, RangeEndsMapToTheRectangleEdges) {
  // The y axis is turned over, since pixels grow downwards. 101 columns span 100 steps, so 5 on
  // 0..10 lands on 10 + 50 = 60.
  const DataMapping mapping{Rect{10, 20, 101, 51}, 0, 10, -5, 5};
  EXPECT_EQ(mapping.ToPixel(0, 5), (PointF{10, 20}));     // top left
  EXPECT_EQ(mapping.ToPixel(10, -5), (PointF{110, 70}));  // bottom right
  EXPECT_EQ(mapping.ToPixel(5, 0), (PointF{60, 45}));
}

TEST(PlotRectangle, MarginsArePercentOfWidthAndHeight) {
  ChartFrame frame;
  frame.client = Size{1000, 500};
  // Left 1 % = 10, right 1 % = 10, top 2 % = 10, bottom 2 % = 10; the ticks
  // stand out to the left and below.
  EXPECT_EQ(PlotRectangle(frame), (Rect{10 + kTickLength, 10, 980 - kTickLength, 480 - kTickLength}));

  frame.titleHeight = 30;
  frame.footHeight = 17;
  frame.leftTitleHeight = 15;
  frame.leftLabelWidth = 40;
  frame.bottomLabelHeight = 13;
  frame.bottomTitleHeight = 15;
  // A part with a size takes that size and one gap; a part of size 0, as in the first expectation,
  // takes neither.
  const int left = 10 + 15 + kPartGap + 40 + kPartGap + kTickLength;
  const int top = 10 + 30 + kPartGap;
  const int bottom = 490 - (17 + kPartGap) - (15 + kPartGap) - (13 + kPartGap) - kTickLength;
  EXPECT_EQ(PlotRectangle(frame), (Rect{left, top, 990 - left, bottom - top}));

  frame.client = Size{20, 20};  // too small for its parts
  EXPECT_TRUE(PlotRectangle(frame).IsEmpty());
}

TEST(InPlotRectangle, LeftAndTopEdgesInsideRightAndBottomOutside) {
  const Rect plot{10, 20, 30, 40};  // x 10..39, y 20..59
  const struct {
    Point point;
    bool inside;
  } cases[] = {{{10, 20}, true}, {{39, 59}, true},  {{40, 30}, false}, {{20, 60}, false},
               {{9, 30}, false}, {{20, 19}, false}, {{25, 40}, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(InPlotRectangle(plot, c.point), c.inside) << c.point.x << "," << c.point.y;
  }
}

TEST(HitTestLineSeries, MarkersThenSegmentsNamingTheirFirstPoint) {
  // Results are indices from 0, while the row comments count tasks from 1. A marker is a square,
  // so a cursor 4 pixels across and 4 up still hits it. Segments are not extended: (600, 300) is
  // level with the last one but misses.
  const std::vector<PointF> points = {{100, 200}, {200, 100}, {300, 100}, {400, 300}, {500, 300}};
  const struct {
    PointF cursor;
    int index;
  } cases[] = {
      {{100, 200}, 0},  {{204, 96}, 1},    // on a marker, to its corner
      {{250, 100}, 1},                     // segment between tasks 2 and 3: task 2
      {{250, 103}, 1},  {{250, 104}, -1},  // tolerance of the segment
      {{350, 200}, 2},                     // the falling segment 3-4
      {{296, 103}, 2},                     // marker of task 3 beats segment 2-3
      {{150, 250}, -1}, {{600, 300}, -1}, {{50, 200}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HitTestLineSeries(points, c.cursor), c.index) << c.cursor.x << "," << c.cursor.y;
  }
  EXPECT_EQ(HitTestLineSeries({}, (PointF{1, 1})), -1);
}

TEST(AxisLabels, WholeAndTwoDecimalFormats) {
  EXPECT_EQ(FormatWholeLabel(3), "3");
  EXPECT_EQ(FormatWholeLabel(2.6), "3");
  EXPECT_EQ(FormatWholeLabel(-0.2), "0");
  // Above the signed 64-bit limit of about 9.22e18, so the digits cannot come from a conversion to
  // such an integer.
  EXPECT_EQ(FormatWholeLabel(1e19), "10000000000000000000");
  EXPECT_EQ(FormatWholeLabel(-kMax).size(), 310);
  EXPECT_EQ(FormatWholeLabel(2.5), "3");
  EXPECT_EQ(FormatWholeLabel(-2.5), "-3");
  EXPECT_EQ(FormatWholeLabel(0x1p62), "4611686018427387904");
  EXPECT_EQ(FormatTwoDecimalLabel(12.5, ","), "12,50");
  EXPECT_EQ(FormatTwoDecimalLabel(-1.234, "."), "-1.23");
  EXPECT_EQ(FormatTwoDecimalLabel(-0.001, ","), "0,00");
  EXPECT_EQ(FormatTwoDecimalLabel(1e300, ",").size(), 301 + 3u);
}

// An exact half goes away from zero; a value just beside one (as most
// decimal halves are in binary) goes to its nearer neighbour.
TEST(AxisLabels, ExactHalvesRoundAwayFromZero) {
  // 0.125 is stored exactly and is a true half. 2.675 is stored slightly below its decimal value
  // and gives 2.67, 0.135 slightly above and gives 0.14. 99.995 carries into the whole part.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.125, "0.13"},   {-0.125, "-0.13"}, {0.375, "0.38"},    {0.625, "0.63"},
               {-0.875, "-0.88"}, {2.675, "2.67"},   {1.005, "1.00"},    {123456789.125, "123456789.13"},
               {0.135, "0.14"},   {-0.006, "-0.01"}, {99.995, "100.00"}, {0.5, "0.50"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTwoDecimalLabel(c.value, "."), c.text) << c.value;
  // A multi-byte separator stands for the full stop.
  EXPECT_EQ(FormatTwoDecimalLabel(-1.5, "\xD9\xAB"), std::string("-1\xD9\xAB") + "50");
}

}  // namespace
}  // namespace telso::chart
