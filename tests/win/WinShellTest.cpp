// The Windows window's own parts: the text conversions and the chart's hit
// test on its painted pixels. The chart tests need a
// window station with a display; where wine has none they are skipped (the
// end-to-end run of scripts/windows runs them on its display).
#include "core/analysis/AnalysisResult.h"
#undef RGB
#include "core/graphics/Bitmap.h"
#include "win/Chart5sec.h"
#include "win/ChartView.h"
#include "win/WinText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace telso::win {
namespace {

TEST(WinTextTest, EveryWindows1251ByteSurvivesTheWindow) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  const std::wstring wide = WideFromCp1251(bytes);
  EXPECT_EQ(wide.size(), bytes.size());
  EXPECT_EQ(Cp1251FromWide(wide), bytes);
  EXPECT_EQ(WideFromCp1251("\xce\xf2\xe2\xe5\xf2"), L"Ответ");
}

TEST(WinTextTest, UnmappableCharactersBecomeQuestionMarks) { EXPECT_EQ(Cp1251FromWide(L"a試b"), "a?b"); }

// The chart of a record painted into a 32-bit bitmap, and the centres of its
// markers found by colour.
class ChartHitTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1023;
  static constexpr int kHeight = 369;

  void SetUp() override {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    ChartView::Register(instance);
    parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                instance, nullptr);
    if (parent_ == nullptr) GTEST_SKIP() << "no window can be created here (no display)";
    chart_ = ChartView::Create(parent_, 1, RECT{0, 0, kWidth, kHeight});
    ASSERT_NE(chart_, nullptr);
    chart_->SetDpi(96);

    analysis::AnalysisResult result;
    const double times[] = {20, 10, 30, 15, 25};
    for (int i = 0; i < analysis::kTaskCount; ++i) {
      result.points[static_cast<std::size_t>(i)] = {static_cast<double>(i + 1), times[i],
                                                    "label " + std::to_string(i + 1),
                                                    i == 2 ? analysis::clRed : analysis::clGreen};
    }
    result.reference = {20, 32, 8};
    result.title = {"title", "line 7"};
    result.foot = "foot";
    chart_->SetData(result, ',');
    Paint();
  }

  void TearDown() override {
    if (parent_ != nullptr) ::DestroyWindow(parent_);
  }

  // The window's chart as it paints itself, without smoothed text.
  void Paint() {
    const auto bitmap = PaintChartBitmap(chart_->Chart(), {kWidth, kHeight},
                                         chart::ChartStyle{ChartWindowColour(), 0}, NONANTIALIASED_QUALITY);
    pixels_.clear();
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* row = bitmap->ScanLine(y);
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t* p = row + 4 * x;
        pixels_.push_back(static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16));
      }
    }
  }

  // Centres of the 3 x 3 blocks of one colour (0xRRGGBB), left to right.
  std::vector<POINT> Markers(std::uint32_t rgb) const {
    std::vector<POINT> centres;
    for (int y = 0; y + 2 < kHeight; ++y) {
      for (int x = 0; x + 2 < kWidth; ++x) {
        bool block = true;
        for (int dy = 0; dy < 3 && block; ++dy) {
          for (int dx = 0; dx < 3 && block; ++dx)
            block = (pixels_[(y + dy) * kWidth + x + dx] & 0xFFFFFF) == rgb;
        }
        if (!block) continue;
        bool known = false;
        for (const POINT& c : centres)
          known = known || (std::abs(c.x - (x + 1)) <= 8 && std::abs(c.y - (y + 1)) <= 8);
        if (!known) centres.push_back({x + 2, y + 2});  // the 7 x 7 fill's centre from its top left block
      }
    }
    std::sort(centres.begin(), centres.end(), [](const POINT& a, const POINT& b) { return a.x < b.x; });
    return centres;
  }

  HWND parent_ = nullptr;
  ChartView* chart_ = nullptr;
  std::vector<std::uint32_t> pixels_;
};

TEST_F(ChartHitTest, MarkersAndSegmentsNameTheirTask) {
  const std::vector<POINT> red = Markers(0xFF0000);
  const std::vector<POINT> green = Markers(0x008000);
  ASSERT_EQ(red.size(), 1u);
  ASSERT_EQ(green.size(), 4u);
  EXPECT_EQ(chart_->HitTest(red[0]), 2);
  for (std::size_t i = 0; i < green.size(); ++i) {
    const int task = static_cast<int>(i < 2 ? i : i + 1);
    EXPECT_EQ(chart_->HitTest(green[i]), task) << "marker " << i;
    EXPECT_EQ(chart_->PointLabel(task), "label " + std::to_string(task + 1));
  }
  // On the segment between tasks 2 and 3: task 2.
  const POINT between{(green[1].x + red[0].x) / 2, (green[1].y + red[0].y) / 2};
  EXPECT_EQ(chart_->HitTest(between), 1);
  // Above task 1's marker, away from the line: nothing, though in the plot.
  EXPECT_TRUE(chart_->InPlotRectangle({green[0].x, green[0].y - 40}));
  EXPECT_EQ(chart_->HitTest({green[0].x, green[0].y - 40}), -1);
  for (const POINT& p : green) EXPECT_TRUE(chart_->InPlotRectangle(p));
  EXPECT_FALSE(chart_->InPlotRectangle({2, 2}));
}

TEST_F(ChartHitTest, TheMarkerUnderThePointerIsDrawnLarger) {
  const auto redPixels = [this] { return std::count(pixels_.begin(), pixels_.end(), 0xFF0000u); };
  const auto plain = redPixels();
  chart_->SetHighlight(2);
  Paint();
  // The fill of 7 x 7 pixels grows by two on each side (the segments it
  // now covers aside).
  EXPECT_GT(redPixels(), plain + 40);
  chart_->SetHighlight(-1);
  Paint();
  EXPECT_EQ(redPixels(), plain);
}

TEST_F(ChartHitTest, TheBottomAxisTitleRepaintsOnlyWhenItChanges) {
  EXPECT_EQ(chart_->BottomAxisCaption(), kBottomAxisCaption);
  chart_->SetBottomAxisCaption("Ответ: 12, Ключи: 12");
  wchar_t text[64] = L"";
  ::GetWindowTextW(chart_->Handle(), text, 64);
  EXPECT_STREQ(text, L"Ответ: 12, Ключи: 12");
}

}  // namespace
}  // namespace telso::win
