// The direct way from a painted picture to its GIF file against the way
// through a device bitmap: the same bytes for every picture, the same error
// for one that cannot be encoded.
#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"
#include "core/gif/GifMessages.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/Exceptions.h"
#include "qt/export/ChartExport.h"
#include "qt/export/ChartFill.h"
#include "qt/export/ImageGif.h"
#include "qt/export/ScreenCapture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace telso::exporting {
namespace {

struct PictureCase {
  const char* name;
  std::function<QImage()> make;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

// Every pixel its own colour: a mirrored, transposed or channel-swapped copy
// cannot give the same file.
QImage Distinct(int width, int height, QImage::Format format = QImage::Format_RGB32) {
  QImage image(width, height, format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(40 * x + 1, 50 * y + 2, 7 * x + 30 * y + 3));
  }
  return image;
}

// More colours than a GIF table holds, most of them once: the reduction
// keeps the frequent ones and maps the rest.
QImage ManyColours() {
  QImage image(37, 23, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, x < 5 ? qRgb(200, 10, 10) : qRgb(x * 7, y * 11, (x * y) % 256));
    }
  }
  return image;
}

QImage Translucent() {
  QImage image(5, 3, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 255));
  image.setPixel(1, 0, qRgba(0, 0, 0, 0));
  image.setPixel(4, 2, qRgba(200, 100, 50, 128));
  return image;
}

QImage SampleChart(std::size_t index) {
  const auto samples = analysis::MakeSampleResultFiles("qjvxkzmwp");
  const analysis::AnalysisResult result = analysis::AnalyseRecord(samples.at(index).plain, ',');
  return PaintChart5sec(result, ',', QSize(kChart5secWidth, kChart5secHeight), ChartWindowColour());
}

class ImageGif : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ImageGif, GivesTheBytesOfTheWayThroughADeviceBitmap) {
  const QImage picture = GetParam().make();
  const std::vector<std::uint8_t> expected = SnapshotGifBytes(*BitmapFromImage(picture));
  EXPECT_EQ(ImageGifBytes(picture), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ImageGif,
    ::testing::Values(PictureCase{"one_pixel", [] { return Distinct(1, 1); }},
                      // 3 x width bytes a row: padded by 3, 2, 1 and 0 bytes.
                      PictureCase{"width_1", [] { return Distinct(1, 4); }},
                      PictureCase{"width_2", [] { return Distinct(2, 3); }},
                      PictureCase{"width_3", [] { return Distinct(3, 2); }},
                      PictureCase{"width_4", [] { return Distinct(4, 2); }},
                      PictureCase{"six_by_five", [] { return Distinct(6, 5); }},
                      PictureCase{"many_colours", ManyColours}, PictureCase{"translucent", Translucent},
                      PictureCase{"indexed_format",
                                  [] { return Distinct(6, 5).convertToFormat(QImage::Format_Indexed8); }},
                      PictureCase{"one_colour",
                                  [] {
                                    QImage image(9, 7, QImage::Format_RGB32);
                                    image.fill(qRgb(240, 240, 240));
                                    return image;
                                  }},
                      PictureCase{"sample_chart_0", [] { return SampleChart(0); }},
                      PictureCase{"sample_chart_1", [] { return SampleChart(1); }},
                      PictureCase{"sample_chart_3", [] { return SampleChart(3); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ImageGifFailure, AnEmptyPictureIsTheEncodersNoDataError) {
  try {
    (void)ImageGifBytes(QImage());
    FAIL() << "an empty picture was encoded";
  } catch (const graphics::EInvalidGraphicOperation& e) {
    EXPECT_STREQ(e.what(), gif::kNoDataMessage);
  }
}

}  // namespace
}  // namespace telso::exporting
