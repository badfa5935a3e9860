// The chart laid out and drawn through the recording painter: what is
// drawn where, in which order and colour, without any toolkit.
#include "core/chart/Chart.h"
#include "core/chart/RecordingPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace telso::chart {
namespace {

// These values put red in the low byte and blue in the high one, the reverse of the usual
// 0xRRGGBB.
constexpr Colour kGreen = 0x008000;
constexpr Colour kRed = 0x0000FF;
constexpr Colour kBlue = 0xFF0000;
constexpr Colour kBand = 0x400040;
constexpr Size kClient{600, 300};

bool Inside(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}
bool Inside(const Rect& outer, Point point) { return InPlotRectangle(outer, point); }

// Builds a chart of three series: series 0 has markers and colours per point, series 1 and 2 are
// plain lines at 5 and 55 that enclose its values of 10 to 50. Painted() records one full paint,
// and the tests compare the recorded calls with the layout that PlotRect and PointPixel report for
// the same client size.
class ChartTest : public testing::Test {
 protected:
  void SetUp() override {
    chart.AddSeries("times", kRed, psSolid, true);
    chart.AddSeries("mean", kBlue, psSolid, false);
    chart.AddSeries("upper", kBand, psDashDot, false);
    chart.SetTitleLines({"Title", "Second"});
    chart.SetFootLines({"Foot"});
    chart.SetLeftAxisCaption("Seconds");
    chart.SetBottomAxisCaption("Task");
    chart.SetDecimalSeparator(",");
    const double times[] = {10, 30, 20, 50, 40};
    const Colour colours[] = {kGreen, kRed, kGreen, kDefaultColour, kGreen};
    // The points arrive as x = 3, 1, 5, 2, 4; the chart keeps them sorted, so index i in the tests
    // below is the point at x = i + 1.
    for (int i : {2, 0, 4, 1, 3})
      chart.AddPoint(0, i + 1, times[i], "point " + std::to_string(i + 1), colours[i]);
    for (int i = 1; i <= 5; ++i) {
      chart.AddPoint(1, i, 5, {}, kDefaultColour);
      chart.AddPoint(2, i, 55, {}, kDefaultColour);
    }
  }

  RecordingPainter Painted(ChartStyle style = {0xF0F0F0, 0}) const {
    RecordingPainter painter;
    chart.Paint(painter, kClient, style);
    return painter;
  }

  Chart chart;
  // Must measure text as the recording painter does, because layouts computed with it are compared
  // with what was painted.
  FixedMetrics metrics;
};

TEST_F(ChartTest, PaintsEveryPixelThenClipsTheSeriesToThePlotRectangle) {
  const RecordingPainter painter = Painted();
  const auto& calls = painter.Calls();
  const Rect plot = chart.PlotRect(kClient, metrics);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, PaintCall::kFill);
  EXPECT_EQ(calls[0].rect, (Rect{0, 0, kClient.width, kClient.height}));
  EXPECT_EQ(calls[0].colour, 0xF0F0F0u);
  EXPECT_EQ(calls[1].kind, PaintCall::kFill);
  EXPECT_EQ(calls[1].rect, plot);
  EXPECT_EQ(calls[1].colour, kWhite);

  const auto clip =
      std::find_if(calls.begin(), calls.end(), [](const PaintCall& c) { return c.kind == PaintCall::kClip; });
  // Fatal, because the code below dereferences clip and continues from clip + 1.
  ASSERT_NE(clip, calls.end());
  EXPECT_EQ(clip->rect, plot);
  const Rect client{0, 0, kClient.width, kClient.height};
  for (auto call = calls.begin(); call != clip; ++call) {
    if (call->kind == PaintCall::kLine) {
      EXPECT_TRUE(Inside(client, call->from) && Inside(client, call->to));
    } else if (call->kind == PaintCall::kText) {
      // A label's box may stand out at the ends; the text is centred in it.
      EXPECT_TRUE(Inside(client, Point{call->rect.x + call->rect.width / 2, call->rect.y})) << call->text;
    } else if (call->kind != PaintCall::kTextTurned) {
      // Turned text is left out: its rectangle is relative to its own origin and starts at a
      // negative x, so it cannot be compared with the client area.
      EXPECT_TRUE(Inside(client, call->rect));
    }
  }
  // After the clip: the series' lines (3 series of 5 points), then the markers.
  std::vector<PaintCall::Kind> after;
  for (auto call = clip + 1; call != calls.end(); ++call) after.push_back(call->kind);
  // Five points make four segments, so three series give 12 lines; growing to 17 appends the five
  // markers of series 0. A grid line or outline after the clip would break the match, so both must
  // be painted before it.
  std::vector<PaintCall::Kind> expected(12, PaintCall::kLine);
  expected.resize(17, PaintCall::kMarker);
  EXPECT_EQ(after, expected);
  EXPECT_EQ(painter.CallsOf(PaintCall::kOutline).size(), 1u);
  EXPECT_EQ(painter.CallsOf(PaintCall::kOutline)[0].rect, plot);
}

TEST_F(ChartTest, TitlesAndAxisTitlesLieAroundThePlotRectangle) {
  const RecordingPainter painter = Painted();
  const Rect plot = chart.PlotRect(kClient, metrics);
  const int titleHeight = metrics.LineHeight(kTitleFont);
  std::vector<PaintCall> titles;
  for (const auto& call : painter.CallsOf(PaintCall::kText)) {
    // The font size tells titles and foot from captions and labels; the count of 3 holds as long
    // as no other text uses this size.
    if (call.fontPixelSize == kTitleFont.pixelSize) titles.push_back(call);
  }
  ASSERT_EQ(titles.size(), 3u);
  const int top = kClient.height * 2 / 100;
  EXPECT_EQ(titles[0].rect, (Rect{0, top, kClient.width, titleHeight}));
  EXPECT_EQ(titles[1].rect, (Rect{0, top + titleHeight, kClient.width, titleHeight}));
  // The foot is placed from below: its lower edge stays 2 % of 300 = 6 pixels above the client's.
  EXPECT_EQ(titles[2].rect,
            (Rect{0, kClient.height - kClient.height * 2 / 100 - titleHeight, kClient.width, titleHeight}));
  for (const auto& t : titles) {
    EXPECT_EQ(t.colour, kBlue);
    EXPECT_EQ(t.align, TextAlign::kCentreTop);
  }
  EXPECT_EQ(titles[1].text, "Second");
  EXPECT_EQ(plot.Top(), top + 2 * titleHeight + kPartGap);

  const auto turned = painter.CallsOf(PaintCall::kTextTurned);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0].text, "Seconds");
  EXPECT_EQ(turned[0].from, (Point{kClient.width / 100, plot.Top() + plot.height / 2}));
  // The origin lies at half the plot's height, and the rectangle reaches half that height to
  // either side of it, which centres the caption on the axis.
  EXPECT_EQ(turned[0].rect, (Rect{-plot.height / 2, 0, plot.height, metrics.LineHeight(kAxisTitleFont)}));

  // Without captions the rectangle takes their room.
  chart.SetLeftAxisCaption("");
  chart.SetBottomAxisCaption("");
  const Rect wider = chart.PlotRect(kClient, metrics);
  // plot was taken before the captions were cleared. Each caption gives back its line height and
  // its gap, so the left edge moves left and the bottom edge moves down.
  EXPECT_EQ(wider.Left(), plot.Left() - metrics.LineHeight(kAxisTitleFont) - kPartGap);
  EXPECT_EQ(wider.Bottom(), plot.Bottom() + metrics.LineHeight(kAxisTitleFont) + kPartGap);
  EXPECT_TRUE(Painted().CallsOf(PaintCall::kTextTurned).empty());
}

TEST_F(ChartTest, LabelsAndGridFollowTheAxisScales) {
  const RecordingPainter painter = Painted(ChartStyle{0, 0.5});
  const Rect plot = chart.PlotRect(kClient, metrics);
  std::vector<std::string> left;
  for (const auto& call : painter.CallsOf(PaintCall::kText)) {
    if (call.align == TextAlign::kRightMiddle) left.push_back(call.text);
  }
  EXPECT_EQ(left, chart.LeftAxisLabels(kClient, metrics));
  ASSERT_FALSE(left.empty());
  for (const auto& label : left) EXPECT_NE(label.find(','), std::string::npos) << label;
  int grid = 0;
  for (const auto& line : painter.CallsOf(PaintCall::kLine)) {
    // Dotted lines are counted as grid; the series here are solid or dash-dotted and so are
    // skipped.
    if (line.style != LineStyle::kDot) continue;
    ++grid;
    EXPECT_EQ(line.colour, 0xC0C0C0u);
    EXPECT_EQ(line.width, 0.5);
    // Equal y at both ends means a horizontal line, so its x must run across the whole plot;
    // otherwise y must run from top to bottom.
    const bool across = line.from.y == line.to.y;
    EXPECT_EQ(across ? line.from.x : line.from.y, across ? plot.Left() : plot.Top());
    EXPECT_EQ(across ? line.to.x : line.to.y, across ? plot.Right() : plot.Bottom());
  }
  // One grid line per label, on both axes; the bottom ones are whole numbers.
  std::vector<std::string> bottom;
  for (const auto& call : painter.CallsOf(PaintCall::kText)) {
    // Titles are aligned the same way, so the font size is needed to pick out the labels.
    if (call.align == TextAlign::kCentreTop && call.fontPixelSize == kLabelFont.pixelSize)
      bottom.push_back(call.text);
  }
  EXPECT_EQ(grid, static_cast<int>(left.size() + bottom.size()));
  // Tasks 1 and 5 have labels because the axis reaches past the data to make room for the markers;
  // a label exactly on an axis end would be dropped.
  EXPECT_EQ(bottom, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(ChartTest, MarkersTakeThePointColourAndTheHighlightGrowsOne) {
  chart.SetHighlightedPoint(0, 2);
  const RecordingPainter painter = Painted();
  const auto markers = painter.CallsOf(PaintCall::kMarker);
  ASSERT_EQ(markers.size(), 5u);
  const Colour expected[] = {kGreen, kRed, kGreen, kRed /* the series' own */, kGreen};
  for (int i = 0; i < 5; ++i) {
    const Point centre = Rounded(chart.PointPixel(0, i, kClient, metrics));
    // The reach goes to both sides of the centre pixel, so the side is odd: a reach of 4 gives 9
    // pixels. The highlighted point grows on each side.
    const int reach = static_cast<int>(kMarkerHalfSize) + (i == 2 ? Chart::kHighlightGrowPixels : 0);
    EXPECT_EQ(markers[i].rect, (Rect{centre.x - reach, centre.y - reach, 2 * reach + 1, 2 * reach + 1})) << i;
    EXPECT_EQ(markers[i].colour, expected[i]) << i;
    EXPECT_EQ(markers[i].border, kBlack);
    EXPECT_EQ(chart.HitTest(0, centre, kClient, metrics), i);
  }
  // The segment to a point takes that point's colour; other series their own.
  const auto lines = painter.CallsOf(PaintCall::kLine);
  // The series' lines are painted last, in series order: entries 0 to 3 belong to series 0, 4 to 7
  // to series 1 and 8 to 11 to series 2.
  std::vector<PaintCall> series(lines.end() - 12, lines.end());
  // Starts at 1 because no segment leads to the first point.
  for (int k = 1; k < 5; ++k) {
    EXPECT_EQ(series[k - 1].colour, expected[k]);
    EXPECT_EQ(series[k - 1].to, Rounded(chart.PointPixel(0, k, kClient, metrics)));
  }
  EXPECT_EQ(series[4].colour, kBlue);
  EXPECT_EQ(series[8].style, LineStyle::kDashDot);
  EXPECT_EQ(chart.HitTest(0, Point{1, 1}, kClient, metrics), -1);
}

TEST_F(ChartTest, LabelsOfHugeValuesAreCutToTheirRoom) {
  chart.ClearSeries(0);
  // Written in full, labels on this scale need about 300 digits, or some 1500 pixels at 5 a digit,
  // against a client of 600.
  chart.AddPoint(0, 1, 1e300, "", kDefaultColour);
  chart.AddPoint(0, 2, -1e300, "", kDefaultColour);
  const RecordingPainter painter = Painted();
  const Rect plot = chart.PlotRect(kClient, metrics);
  EXPECT_LE(plot.Left(), kClient.width / 2 + 40);
  int cut = 0;
  for (const auto& call : painter.CallsOf(PaintCall::kText)) {
    if (call.align != TextAlign::kRightMiddle) continue;
    EXPECT_LE(metrics.Advance(kLabelFont, call.text),
              LeftLabelRoom(plot, kClient.width, metrics.LineHeight(kAxisTitleFont)));
    if (call.text.ends_with("\xE2\x80\xA6")) ++cut;
  }
  // Without this the width checks above would also pass if the labels were short enough to need no
  // cutting.
  EXPECT_GT(cut, 0);
}

TEST(ChartMetrics, ElideRightCutsWholeCodePoints) {
  const FixedMetrics metrics;  // 5 pixels a code point at 11
  EXPECT_EQ(metrics.ElideRight(kLabelFont, "12345", 25), "12345");
  // 24 pixels hold four code points, and the ellipsis takes one of them, leaving three digits.
  EXPECT_EQ(metrics.ElideRight(kLabelFont, "12345", 24), "123\xE2\x80\xA6");
  // Each letter is two bytes long; 10 pixels hold two code points, so one whole letter and the
  // ellipsis remain.
  EXPECT_EQ(metrics.ElideRight(kLabelFont, "\xD0\x90\xD0\x91\xD0\x92", 10), "\xD0\x90\xE2\x80\xA6");
  EXPECT_EQ(metrics.ElideRight(kLabelFont, "12345", 5), "\xE2\x80\xA6");
  EXPECT_EQ(metrics.ElideRight(kLabelFont, "12345", 4), "");
}

TEST(ChartContent, PointsStayInAscendingXAndBadIndicesThrow) {
  Chart chart;
  const int series = chart.AddSeries("s", kRed, psSolid, true);
  for (double x : {3.0, 1.0, 2.0, 2.0})
    chart.AddPoint(series, x, x, std::to_string(static_cast<int>(x)), kDefaultColour);
  std::vector<double> xs;
  for (const auto& p : chart.Series(series).points) xs.push_back(p.x);
  // Points with equal x are both kept; neither replaces the other.
  EXPECT_EQ(xs, (std::vector<double>{1, 2, 2, 3}));
  // x = 3 was added first but sorts to the end, and its label moves with it.
  EXPECT_EQ(chart.PointLabel(series, 3), "3");
  EXPECT_THROW(chart.Series(1), std::out_of_range);
  EXPECT_THROW(chart.AddPoint(-1, 0, 0, "", 0), std::out_of_range);
  EXPECT_THROW(chart.PointLabel(0, 4), std::out_of_range);
  // The setters report whether anything changed, so repeating a value gives false.
  EXPECT_TRUE(chart.SetBottomAxisCaption("x"));
  EXPECT_FALSE(chart.SetBottomAxisCaption("x"));
  EXPECT_TRUE(chart.SetHighlightedPoint(0, 1));
  EXPECT_FALSE(chart.SetHighlightedPoint(0, 1));
  // Series -1 clears the highlight; the point index 3 passed with it is not kept.
  EXPECT_TRUE(chart.SetHighlightedPoint(-1, 3));
  EXPECT_EQ(chart.HighlightedPoint(), -1);
  // An empty chart still has its axes and paints without a series.
  RecordingPainter painter;
  Chart().Paint(painter, {200, 100}, {});
  EXPECT_FALSE(painter.CallsOf(PaintCall::kText).empty());
  EXPECT_TRUE(painter.CallsOf(PaintCall::kMarker).empty());
}

}  // namespace
}  // namespace telso::chart
