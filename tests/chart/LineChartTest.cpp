#include "qt/chart/LineChart.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace telso::chart {
namespace {

constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kBand = 0x400040;

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class LineChartTest : public testing::Test {
 protected:
  void SetUp() override {
    chart.resize(600, 300);
    chart.AddSeries("times", kRed, psSolid, true);
    chart.AddSeries("mean", kBlue, psSolid, false);
    chart.AddSeries("upper", kBand, psDashDot, false);
    chart.SetTitleLines({"Title", "Second"});
    chart.SetFootLines({"Foot"});
    chart.SetLeftAxisCaption("Seconds");
    chart.SetBottomAxisCaption("Task");
    // Out of X order on purpose: the series keeps X ascending.
    const double times[] = {10, 30, 20, 50, 40};
    const std::uint32_t colours[] = {kGreen, kRed, kGreen, kDefaultColour, kGreen};
    for (int i : {2, 0, 4, 1, 3}) {
      chart.AddPoint(0, i + 1, times[i], QString("point %1").arg(i + 1), colours[i]);
    }
    for (int i = 1; i <= 5; ++i) {
      chart.AddPoint(1, i, 5, {}, kDefaultColour);
      chart.AddPoint(2, i, 55, {}, kDefaultColour);
    }
  }

  QImage Render() {
    QImage image(chart.size(), QImage::Format_RGB32);
    chart.render(&image);
    return image;
  }

  LineChart chart;
};

TEST_F(LineChartTest, PointsAreHeldInAscendingXOrder) {
  ASSERT_EQ(chart.SeriesCount(), 3);
  const auto& points = chart.Series(0).points;
  ASSERT_EQ(points.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(points[static_cast<std::size_t>(i)].x, i + 1);
    EXPECT_EQ(chart.PointLabel(0, i), QString("point %1").arg(i + 1));
  }
  chart.ClearSeries(0);
  EXPECT_TRUE(chart.Series(0).points.empty());
  EXPECT_EQ(chart.Series(1).points.size(), 5u);
}

TEST_F(LineChartTest, MarkersAndTheSegmentsLeadingToThemTakeThePointColour) {
  const QImage image = Render();
  const QColor expected[] = {QColor(0, 128, 0), QColor(255, 0, 0), QColor(0, 128, 0),
                             QColor(255, 0, 0) /* default: the series' red */, QColor(0, 128, 0)};
  for (int i = 0; i < 5; ++i) {
    const QPoint centre = chart.PointPixel(0, i).toPoint();
    EXPECT_EQ(image.pixelColor(centre), expected[i]) << "marker " << i + 1;
  }
  for (int i = 1; i < 5; ++i) {
    // Half way along the segment from point i to point i + 1 (0-based i - 1 to i).
    const QPointF a = chart.PointPixel(0, i - 1);
    const QPointF b = chart.PointPixel(0, i);
    const QPoint middle = ((a + b) / 2).toPoint();
    // The line may pass a pixel beside the exact middle.
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        found = found || image.pixelColor(middle + QPoint(dx, dy)) == expected[i];
      }
    }
    EXPECT_TRUE(found) << "segment to " << i + 1;
  }
  // The mean line in its series colour, away from the markers.
  const QPointF mean = (chart.PointPixel(1, 1) + chart.PointPixel(1, 2)) / 2;
  EXPECT_EQ(image.pixelColor(mean.toPoint()), QColor(0, 0, 255));
}

struct ScaleCase {
  const char* name;
  qreal ratio;
};
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }
class ScaledLineChartTest : public LineChartTest, public testing::WithParamInterface<ScaleCase> {};

// On a scaled screen each marker's fill stays inside its black outline, the
// outline and the lines as wide as at 100 % in pixels.
TEST_P(ScaledLineChartTest, MarkersKeepTheirOutlineAndLinesTheirWidth) {
  const qreal ratio = GetParam().ratio;
  QImage image((QSizeF(chart.size()) * ratio).toSize(), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  chart.render(&image);
  const int half = static_cast<int>(kMarkerHalfSize);
  for (int i = 0; i < 5; ++i) {
    const QPointF centre = QPointF(chart.PointPixel(0, i).toPoint()) * ratio;
    const QColor fill = image.pixelColor(centre.toPoint());
    // Along the row and the column through the centre: the fill, then at
    // least `ratio` device pixels of outline, and never the fill beyond.
    for (const QPoint direction : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
      int step = 0;
      while (step < 40 && image.pixelColor(centre.toPoint() + direction * step) == fill) ++step;
      int outline = 0;
      while (image.pixelColor(centre.toPoint() + direction * (step + outline)) == Qt::black) ++outline;
      EXPECT_GE(outline, static_cast<int>(ratio)) << "marker " << i + 1;
      EXPECT_LE(step, (half + 1) * ratio) << "marker " << i + 1;
      for (int beyond = 0; beyond < static_cast<int>(ratio) + 1; ++beyond) {
        EXPECT_NE(image.pixelColor(centre.toPoint() + direction * (step + outline + beyond)), fill)
            << "marker " << i + 1 << " fill outside its outline";
      }
    }
  }
  // The mean line (horizontal, blue) is `ratio` device pixels thick.
  const QPoint mean = (((chart.PointPixel(1, 1) + chart.PointPixel(1, 2)) / 2) * ratio).toPoint();
  int thickness = 0;
  for (int dy = -4; dy <= 4; ++dy) thickness += image.pixelColor(mean + QPoint(0, dy)) == QColor(0, 0, 255);
  EXPECT_GE(thickness, static_cast<int>(ratio));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledLineChartTest,
                         testing::Values(ScaleCase{"at_150", 1.5}, ScaleCase{"at_200", 2.0}));

// The markers at the four extremes, each with two pixels of back wall
// between its border and the frame line on its own side.
TEST_F(LineChartTest, MarkersAtTheExtremesStandClearOfTheFrame) {
  chart.ClearSeries(1);
  chart.ClearSeries(2);  // the markers alone set the ranges
  const QImage image = Render();
  const QRect plot = chart.PlotRect();
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  const int half = static_cast<int>(kMarkerHalfSize);
  const struct {
    int point;      // 0-based
    QPoint inward;  // from the frame towards the marker
  } extremes[] = {{0, {1, 0}}, {4, {-1, 0}}, {3, {0, 1}}, {0, {0, -1}}};
  for (const auto& e : extremes) {
    const QPoint centre = chart.PointPixel(0, e.point).toPoint();
    const bool horizontal = e.inward.x() != 0;
    const QPoint frame = horizontal ? QPoint(e.inward.x() > 0 ? plot.left() : plot.right(), centre.y())
                                    : QPoint(centre.x(), e.inward.y() > 0 ? plot.top() : plot.bottom());
    const QPoint border = centre - half * e.inward;
    EXPECT_EQ(border, frame + 3 * e.inward) << "marker " << e.point + 1;
    // Across the marker's whole side: frame, back wall, back wall, border.
    const QPoint along = horizontal ? QPoint(0, 1) : QPoint(1, 0);
    for (int k = -half; k <= half; ++k) {
      const QPoint at = frame + k * along;
      EXPECT_EQ(image.pixelColor(at), black) << "frame beside marker " << e.point + 1;
      for (int gap : {1, 2}) {
        // The dotted grid may cross the back wall, never the frame or the marker.
        const QColor wall = image.pixelColor(at + gap * e.inward);
        EXPECT_TRUE(wall == white || wall == QColor(192, 192, 192)) << "gap beside marker " << e.point + 1;
      }
      EXPECT_EQ(image.pixelColor(at + 3 * e.inward), black) << "border of marker " << e.point + 1;
    }
  }
  EXPECT_EQ(chart.HitTest(0, chart.PointPixel(0, 3).toPoint()), 3);
}

TEST_F(LineChartTest, LeftAxisLabelsUseTheChartsDecimalSeparator) {
  const QString regional = QLocale::system().decimalPoint();
  EXPECT_EQ(chart.DecimalSeparator(), regional.size() == 1 ? regional.at(0) : QLatin1Char('.'));

  chart.SetDecimalSeparator(QLatin1Char('.'));
  const QStringList stops = chart.LeftAxisLabels();
  const QImage withStops = Render();
  chart.SetDecimalSeparator(QLatin1Char(','));
  const QStringList commas = chart.LeftAxisLabels();
  const QImage withCommas = Render();

  ASSERT_GE(stops.size(), 3);
  ASSERT_EQ(commas.size(), stops.size());
  for (qsizetype i = 0; i < stops.size(); ++i) {
    EXPECT_EQ(commas[i].count(QLatin1Char(',')), 1) << commas[i].toStdString();
    EXPECT_EQ(QString(commas[i]).replace(QLatin1Char(','), QLatin1Char('.')), stops[i]);
  }
  // The pictures differ in the labels left of the axis ticks, and nowhere else.
  const int labelsRight = chart.PlotRect().left() - kTickLength;
  int differences = 0;
  for (int y = 0; y < withStops.height(); ++y) {
    for (int x = 0; x < withStops.width(); ++x) {
      if (withStops.pixel(x, y) == withCommas.pixel(x, y)) continue;
      ++differences;
      ASSERT_LT(x, labelsRight) << "at " << x << "," << y;
    }
  }
  EXPECT_GT(differences, 0);
}

TEST_F(LineChartTest, CaptionRepaintsOnlyWhenItChanges) {
  PaintCounter counter;
  chart.installEventFilter(&counter);
  chart.show();
  QApplication::processEvents();
  counter.paints = 0;

  chart.SetBottomAxisCaption("Task");
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);

  chart.SetBottomAxisCaption("point 2");
  QApplication::processEvents();
  EXPECT_GE(counter.paints, 1);
  EXPECT_EQ(chart.BottomAxisCaption(), "point 2");
}

// Records of extreme numbers, charted as the window charts a record: four
// series with the times, the mean and mean +/- 2 SD. The paint ends, the
// left axis has a few labels, and every time is drawn as its marker inside
// the plotting rectangle.
TEST(LineChartHostile, ExtremeRecordsAreDrawnWithEveryMarker) {
  constexpr double kMax = std::numeric_limits<double>::max();
  const struct Record {
    const char* name;
    double times[5];
    double mean, sd;
  } records[] = {
      {"flat at 1e300", {1e300, 1e300, 1e300, 1e300, 1e300}, 1e300, 0},
      {"the largest of both signs", {-kMax, kMax, -1.7e308, 1.7e308, 0}, 0, 0},
      {"mean + 2 SD overflows", {1, 2, 3, 4, 5}, 1.7e308, 1.7e308},
      {"negative mean - 2 SD overflows", {0, 0, 0, 0, 0}, -1.7e308, 1.7e308},
      {"one double apart", {1e300, std::nextafter(1e300, kMax), 1e300, 1e300, 1e300}, 1e300, 0},
      {"tiny", {5e-324, 0, 1e-310, 0, 5e-324}, 0, 5e-324},
  };
  for (const Record& r : records) {
    SCOPED_TRACE(r.name);
    LineChart chart;
    chart.resize(640, 300);
    chart.AddSeries("times", kRed, psSolid, true);
    for (int s = 0; s < 3; ++s) chart.AddSeries("reference", kBlue, psDashDot, false);
    chart.SetLeftAxisCaption("Seconds");
    chart.SetBottomAxisCaption("Task");
    chart.SetTitleLines({"Title"});
    for (int i = 0; i < 5; ++i) {
      chart.AddPoint(0, i + 1, r.times[i], {}, kGreen);
      chart.AddPoint(1, i + 1, r.mean, {}, kDefaultColour);
      chart.AddPoint(2, i + 1, r.mean + 2 * r.sd, {}, kDefaultColour);
      chart.AddPoint(3, i + 1, r.mean - 2 * r.sd, {}, kDefaultColour);
    }
    QImage image(chart.size(), QImage::Format_RGB32);
    chart.render(&image);
    const QRect plot = chart.PlotRect();
    EXPECT_GE(plot.width(), 200);
    EXPECT_LE(chart.LeftAxisLabels().size(), plot.height() / 26 + 2);
    for (int i = 0; i < 5; ++i) {
      const QPoint centre = chart.PointPixel(0, i).toPoint();
      EXPECT_TRUE(plot.contains(centre)) << "task " << i + 1;
      EXPECT_EQ(image.pixelColor(centre), QColor(0, 128, 0)) << "task " << i + 1;
    }
  }
}

// A label that fits its room by the layout's measure is drawn whole; only
// a longer one is cut, as Qt elides.
TEST(FitLabel, OnlyLabelsWiderThanTheirRoomAreCut) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  const QFontMetrics metrics(font);
  const QtChartMetrics chartMetrics;
  auto fit = [&](const QString& text, int room) {
    return QString::fromStdString(FitLabel(text.toStdString(), kLabelFont, chartMetrics, room));
  };
  for (const QString& text : {QStringLiteral("30,00"), QStringLiteral("-1.23"), QStringLiteral("1000,00"),
                              QStringLiteral("0,00")}) {
    EXPECT_EQ(fit(text, metrics.horizontalAdvance(text)), text);
  }
  const QString huge = QString(300, QLatin1Char('9')) + QStringLiteral(".00");
  const QString cut = fit(huge, 100);
  EXPECT_EQ(cut, metrics.elidedText(huge, Qt::ElideRight, 100));
  EXPECT_TRUE(cut.startsWith(QStringLiteral("99"))) << cut.toStdString();
  EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(cut), 100);
}

TEST(ToQColour, PlatformEncodingIsBlueGreenRed) {
  EXPECT_EQ(ToQColor(0x00332211), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(ToQColor(4194368), QColor(0x40, 0, 0x40));
}

}  // namespace
}  // namespace telso::chart
