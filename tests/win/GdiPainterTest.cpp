// The chart painted by GDI into a memory bitmap: the painter's calls land
// where the chart's layout puts them, with the GDI fonts' own metrics.
#include "core/chart/Chart.h"
#include "win/Chart5sec.h"
#include "win/GdiPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace telso::win {
namespace {

using chart::Colour;

// Colours hold red in the lowest byte and blue in the third, as a COLORREF does, so 0x0000FF is
// red and 0xFF0000 blue.
constexpr Colour kGreen = 0x008000;
constexpr Colour kRed = 0x0000FF;
constexpr Colour kBlue = 0xFF0000;
constexpr Colour kBackground = 0xE0E8F0;
constexpr chart::Size kClient{600, 300};

// Pixels lie in memory as blue, green, red and an unused byte, so the bytes are swapped into the
// Colour order: E0 E8 F0 in memory reads as 0xE0E8F0. The coordinates are not checked and must lie
// inside the bitmap.
Colour At(const graphics::TBitmap& bitmap, int x, int y) {
  const std::uint8_t* pixel = bitmap.ScanLine(y) + 4 * x;
  return static_cast<Colour>(pixel[2]) | static_cast<Colour>(pixel[1]) << 8 |
         static_cast<Colour>(pixel[0]) << 16;
}

// The extent of the pixels in an area that are neither of two colours.
struct Extent {
  // The start values lie beyond any pixel here, so the first one found replaces them all. While
  // count is 0 the other fields mean nothing, which is why the tests assert count first.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};
// The area is cut to the bitmap before it is scanned. All four edges of the result are inclusive,
// so a width is right - left + 1. A caller with only one colour to ignore passes it twice.
Extent InkIn(const graphics::TBitmap& bitmap, const chart::Rect& area, Colour ground, Colour other) {
  Extent e;
  for (int y = std::max(0, area.y); y < std::min(bitmap.Height(), area.y + area.height); ++y) {
    for (int x = std::max(0, area.x); x < std::min(bitmap.Width(), area.x + area.width); ++x) {
      const Colour c = At(bitmap, x, y);
      if (c == ground || c == other) continue;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
      ++e.count;
    }
  }
  return e;
}

class GdiPainterTest : public testing::Test {
 protected:
  // The bitmap is painted with the default font quality, the same ANTIALIASED_QUALITY the
  // measuring painter gets. Positions computed later from metrics therefore rest on the same text
  // sizes as the painted chart.
  void SetUp() override {
    chart.AddSeries("times", kRed, chart::psSolid, true);
    chart.AddSeries("mean", kBlue, chart::psSolid, false);
    chart.SetTitleLines({"Заголовок", "Second"});
    chart.SetFootLines({"Foot"});
    chart.SetLeftAxisCaption("Seconds along the axis");
    chart.SetBottomAxisCaption("Номер задачи");
    chart.SetDecimalSeparator(",");
    const double times[] = {10, 30, 20, 50, 40};
    const Colour colours[] = {kGreen, kRed, kGreen, chart::kDefaultColour, kGreen};
    for (int i = 0; i < 5; ++i) {
      // The fourth point has no colour of its own and must fall back to the red of its series. The
      // second series stays at 5, below the lowest time of 10, so its line is level and clear of
      // the markers.
      chart.AddPoint(0, i + 1, times[i], "", colours[i]);
      chart.AddPoint(1, i + 1, 5, "", chart::kDefaultColour);
    }
    measuringDc = ::CreateCompatibleDC(nullptr);
    metrics = std::make_unique<GdiChartPainter>(measuringDc, ANTIALIASED_QUALITY);
    bitmap = PaintChartBitmap(chart, kClient, chart::ChartStyle{kBackground, 0});
  }
  void TearDown() override {
    // The painter works on measuringDc and puts its state back when destroyed, so it has to go
    // before the DC is deleted.
    metrics.reset();
    ::DeleteDC(measuringDc);
  }

  chart::Chart chart;
  HDC measuringDc = nullptr;
  // Used for measuring only: the layout functions take it to work out where things were painted in
  // bitmap.
  std::unique_ptr<GdiChartPainter> metrics;
  std::unique_ptr<graphics::TBitmap> bitmap;
};

TEST_F(GdiPainterTest, BackgroundFrameAndMarkersLieWhereTheLayoutSays) {
  ASSERT_EQ(bitmap->Width(), kClient.width);
  ASSERT_EQ(bitmap->Height(), kClient.height);
  EXPECT_EQ(At(*bitmap, 0, 0), kBackground);
  EXPECT_EQ(At(*bitmap, kClient.width - 1, kClient.height - 1), kBackground);
  EXPECT_EQ(bitmap->ScanLine(0)[3], 0);  // the device format's unused byte
  const chart::Rect plot = chart.PlotRect(kClient, *metrics);
  for (const chart::Point corner :
       {chart::Point{plot.Left(), plot.Top()}, chart::Point{plot.Right(), plot.Top()},
        chart::Point{plot.Left(), plot.Bottom()}, chart::Point{plot.Right(), plot.Bottom()}}) {
    EXPECT_EQ(At(*bitmap, corner.x, corner.y), chart::kBlack) << corner.x << "," << corner.y;
  }
  // One pixel further left is background again, so the frame's left edge lies exactly on
  // plot.Left().
  EXPECT_EQ(At(*bitmap, plot.Left() - 1, plot.Top() + 1), kBackground);
  const Colour expected[] = {kGreen, kRed, kGreen, kRed, kGreen};
  const int half = static_cast<int>(chart::kMarkerHalfSize);
  for (int i = 0; i < 5; ++i) {
    // The centre shows the fill, while the pixels kMarkerHalfSize to the left and to the lower
    // right belong to the black outline. The hit test must give back the index of the same point.
    const chart::Point centre = chart::Rounded(chart.PointPixel(0, i, kClient, *metrics));
    EXPECT_EQ(At(*bitmap, centre.x, centre.y), expected[i]) << "marker " << i + 1;
    EXPECT_EQ(At(*bitmap, centre.x - half, centre.y), chart::kBlack) << "marker " << i + 1;
    EXPECT_EQ(At(*bitmap, centre.x + half, centre.y + half), chart::kBlack) << "marker " << i + 1;
    EXPECT_EQ(chart.HitTest(0, centre, kClient, *metrics), i);
  }
  // The mean line between two points, in the series' colour.
  const chart::PointF a = chart.PointPixel(1, 1, kClient, *metrics);
  // Both points have the same y, so the middle of the segment lies at a.y and only x needs
  // averaging.
  const chart::PointF b = chart.PointPixel(1, 2, kClient, *metrics);
  EXPECT_EQ(At(*bitmap, chart::RoundPixel((a.x + b.x) / 2), chart::RoundPixel(a.y)), kBlue);
}

TEST_F(GdiPainterTest, TextsAreDrawnInTheirPlacesAndTheLeftTitleReadsUpwards) {
  const chart::Rect plot = chart.PlotRect(kClient, *metrics);
  const int titleHeight = metrics->LineHeight(chart::kTitleFont);
  // Together the two bounds accept a line height from the font's pixel size up to just under twice
  // that.
  EXPECT_GT(titleHeight, chart::kTitleFont.pixelSize - 1);
  EXPECT_LT(titleHeight, 2 * chart::kTitleFont.pixelSize);
  // Two title lines above the rectangle, centred.
  const Extent title = InkIn(*bitmap, {0, 0, kClient.width, plot.Top() - 1}, kBackground, kBackground);
  ASSERT_GT(title.count, 0) << "no text drawn: are the fonts installed?";
  EXPECT_NEAR((title.left + title.right) / 2.0, kClient.width / 2.0, 20);
  // Ink taller than a single line height shows that both title lines were drawn, one below the
  // other.
  EXPECT_GT(title.bottom - title.top, titleHeight);
  // The left title: a column taller than wide, centred on the rectangle.
  const int axisTitleHeight = metrics->LineHeight(chart::kAxisTitleFont);
  // The left margin is one hundredth of the width, 6 pixels for the client width of 600.
  const int titleLeft = kClient.width / 100;
  const Extent left =
      InkIn(*bitmap, {titleLeft, plot.Top(), axisTitleHeight, plot.height}, kBackground, kBackground);
  ASSERT_GT(left.count, 0);
  EXPECT_GT(left.bottom - left.top, 4 * (left.right - left.left));
  EXPECT_NEAR((left.top + left.bottom) / 2.0, plot.Top() + plot.height / 2.0, 4);
  const int advance = metrics->Advance(chart::kAxisTitleFont, "Seconds along the axis");
  // The text is turned, so its advance, normally a width, is compared with the inclusive height of
  // the ink. The tolerance covers blank space at the ends of the text.
  EXPECT_NEAR(left.bottom - left.top + 1, advance, 3);
  // The left labels end at the gap before the ticks, right-aligned.
  const int labelsLeft = titleLeft + axisTitleHeight + chart::kPartGap;
  // The strip runs from the right of the axis title up to the ticks and so includes the gap. Ink
  // that strayed into the gap would be found and fail the upper bound below.
  const Extent labels =
      InkIn(*bitmap, {labelsLeft, plot.Top(), plot.Left() - chart::kTickLength - labelsLeft, plot.height},
            kBackground, kBackground);
  ASSERT_GT(labels.count, 0);
  EXPECT_GE(labels.right, plot.Left() - chart::kTickLength - chart::kPartGap - 3);
  EXPECT_LT(labels.right, plot.Left() - chart::kTickLength - chart::kPartGap + 1);
}

// A page: the chart laid out at the window's size and drawn twice as large.
TEST_F(GdiPainterTest, ScaledPaintingKeepsTheLayoutOfTheClientSize) {
  constexpr int kScale = 2;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kScale * kClient.width;
  // A negative height makes the rows run from the top down, so row y of the page is row y in
  // memory.
  info.bmiHeader.biHeight = -kScale * kClient.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = ::CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  // The former bitmap is kept to be selected again at the end, since a bitmap must not be deleted
  // while a DC holds it.
  const HGDIOBJ old = ::SelectObject(dc, dib);
  // GDI may batch drawing calls, so the flush that follows has to come before anything reads bits.
  PaintChartScaled(dc, RECT{0, 0, kScale * kClient.width, kScale * kClient.height}, chart, kClient,
                   chart::ChartStyle{kBackground, 0});
  ::GdiFlush();
  // A new memory DC starts in MM_TEXT, so a mapping mode set for the scaling must not remain
  // afterwards.
  EXPECT_EQ(::GetMapMode(dc), MM_TEXT);
  // Reads the DIB directly with the byte order of At. A row is 2 * 600 pixels of 4 bytes, 4800
  // bytes, and needs no padding.
  auto pixel = [&](int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(bits) +
                    4 * (static_cast<std::size_t>(y) * kScale * kClient.width + x);
    return static_cast<Colour>(p[2]) | static_cast<Colour>(p[1]) << 8 | static_cast<Colour>(p[0]) << 16;
  };
  // The layout is computed at the client size and only then multiplied by the scale. Laying out at
  // the doubled size would give other positions, as the fonts would not grow with it.
  const chart::Rect plot = chart.PlotRect(kClient, *metrics);
  EXPECT_EQ(pixel(1, 1), kBackground);
  EXPECT_EQ(pixel(kScale * plot.Left(), kScale * plot.Top() + 20), chart::kBlack);
  EXPECT_EQ(pixel(kScale * plot.Left() - 1, kScale * plot.Top() + 20), kBackground);
  for (int i = 0; i < 5; ++i) {
    const chart::PointF centre = chart.PointPixel(0, i, kClient, *metrics);
    // The scale is applied before rounding: a centre at 10.4 lands on 21 (20.8 rounded), while
    // rounding first would give 20.
    const Colour colour = pixel(chart::RoundPixel(kScale * centre.x), chart::RoundPixel(kScale * centre.y));
    EXPECT_TRUE(colour == kGreen || colour == kRed) << "marker " << i + 1;
  }
  ::SelectObject(dc, old);
  ::DeleteObject(dib);
  ::DeleteDC(dc);
}

TEST(GdiChartPainter, RestoresTheDeviceContextAndConvertsTexts) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ font = ::GetCurrentObject(dc, OBJ_FONT);
  {
    // The inner block ends the painter's life before the checks, so they see the DC as its
    // destructor leaves it after a clip and a font were set.
    GdiChartPainter painter(dc);
    painter.ClipTo({1, 1, 5, 5});
    painter.Text({0, 0, 50, 20}, chart::TextAlign::kCentreTop, chart::kLabelFont, 0, "x");
  }
  // GetClipRgn copies into a region that must already exist, and returns 0 when the DC has no clip
  // region and 1 when it has one.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(::GetClipRgn(dc, region), 0);  // no clip any more
  ::DeleteObject(region);
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), font);
  ::DeleteDC(dc);

  const std::string text = "Иванова 試験 ∑";
  EXPECT_EQ(Utf8FromWide(WideFromUtf8(text)), text);
  // A round trip alone would also pass if both directions erred alike, so one character is checked
  // against its UTF-16 value.
  EXPECT_EQ(WideFromUtf8("Ж"), std::wstring(L"\u0416"));
}

TEST(Chart5sec, TheWindowsChartHasTheSeriesAndTextsOfTheWindow) {
  chart::Chart chart;
  SetUpChart5sec(chart);
  analysis::AnalysisResult result;
  result.title = {"\xC3\xF0\xE0\xF4\xE8\xEA", "line 2"};  // "График" in Windows-1251
  result.foot = "foot";
  for (int i = 0; i < 5; ++i) {
    result.points[static_cast<std::size_t>(i)] = {static_cast<double>(i + 1), 10.0 + i,
                                                  "\xCE\xF2\xE2\xE5\xF2", kGreen};
  }
  result.reference = {12, 16, 8};
  FillChart5sec(chart, result, ',');
  ASSERT_EQ(chart.SeriesCount(), 4);
  EXPECT_TRUE(chart.Series(kSeries5sec).markers);
  EXPECT_EQ(chart.Series(kSeries5sec2Dp).lineStyle, chart::psDashDot);
  // The mean is repeated at each x, so any index of this series gives 12.
  EXPECT_EQ(chart.Series(kSeries5secAv).points.at(3).y, 12);
  EXPECT_EQ(chart.PointLabel(kSeries5sec, 0), "Ответ");
  EXPECT_EQ(chart.TitleLines().at(0), "График");
  EXPECT_EQ(chart.LeftAxisCaption(), kLeftAxisCaption);
  EXPECT_EQ(chart.DecimalSeparator(), ",");
  const auto picture = RenderChart5sec(result, ',');
  EXPECT_EQ(picture->Width(), kChart5secWidth);
  EXPECT_EQ(picture->Height(), kChart5secHeight);
  // The corner lies outside the plot and shows the window colour that RenderChart5sec passes as
  // the background.
  EXPECT_EQ(At(*picture, 0, 0), ChartWindowColour());
}

}  // namespace
}  // namespace telso::win
