// Byte identity of the encoder on generated cases. Each seed gives a picture
// (every depth, palette, row order and kind of content) or a raw raster for
// the LZW coder (some cut right around a dictionary reset); everything the
// encoder makes of it must keep the digest recorded for that seed. The
// lookup structures inside the encoder are free to change; its bytes are not.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "gif/GeneratedCaseDigests.h"
#include "gif/GeneratedPictures.h"

namespace telso::gif::testing {
namespace {

std::string Hex64(std::uint64_t v) {
  char text[17];
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 15; i >= 0; --i, v >>= 4) text[i] = kDigits[v & 15];
  text[16] = '\0';
  return text;
}

class GeneratedPicture : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedPicture, EveryOutputKeepsItsDigest) {
  const int seed = GetParam();
  const auto picture = MakePicture(static_cast<std::uint64_t>(seed));
  const std::uint64_t expected = kPictureDigests[seed - 1];
  EXPECT_EQ(Hex64(PictureDigest(picture.bmp)), Hex64(expected)) << picture.description;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedPicture,
                         ::testing::Range(1, static_cast<int>(std::size(kPictureDigests)) + 1),
                         [](const auto& param) { return "Seed" + std::to_string(param.param); });

class GeneratedRaster : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedRaster, ImageDataAndNoticesKeepTheirDigest) {
  const int seed = GetParam();
  const auto raster = MakeRaster(static_cast<std::uint64_t>(seed));
  const std::uint64_t expected = kRasterDigests[seed - 1];
  EXPECT_EQ(Hex64(RasterDigest(raster)), Hex64(expected)) << raster.description;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedRaster,
                         ::testing::Range(1, static_cast<int>(std::size(kRasterDigests)) + 1),
                         [](const auto& param) { return "Seed" + std::to_string(param.param); });

}  // namespace
}  // namespace telso::gif::testing
