// Byte identity of the encoder on generated cases. Each seed gives a picture
// (every depth, palette, row order and kind of content) or a raw raster for
// the LZW coder (some cut right around a dictionary reset); everything the
// encoder makes of it must keep the digest recorded for that seed. The
// lookup structures inside the encoder are free to change; its bytes are not.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>

#include "core/gif/Lzw.h"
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

// Every seed through the coder as it runs on this processor, and through
// the copy of it for processors without the instructions the other uses
// (the same where this one lacks them).
class CoderChoice : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  void SetUp() override { detail::UsePortableCoderForTesting(std::get<1>(GetParam())); }
  void TearDown() override { detail::UsePortableCoderForTesting(false); }
  static int Seed() { return std::get<0>(GetParam()); }
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
  return "Seed" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Portable" : "");
}

class GeneratedPicture : public CoderChoice {};

TEST_P(GeneratedPicture, EveryOutputKeepsItsDigest) {
  const auto picture = MakePicture(static_cast<std::uint64_t>(Seed()));
  const std::uint64_t expected = kPictureDigests[Seed() - 1];
  EXPECT_EQ(Hex64(PictureDigest(picture.bmp)), Hex64(expected)) << picture.description;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedPicture,
                         ::testing::Combine(::testing::Range(1, static_cast<int>(std::size(kPictureDigests)) +
                                                                    1),
                                            ::testing::Bool()),
                         CaseName);

class GeneratedRaster : public CoderChoice {};

TEST_P(GeneratedRaster, ImageDataAndNoticesKeepTheirDigest) {
  const auto raster = MakeRaster(static_cast<std::uint64_t>(Seed()));
  const std::uint64_t expected = kRasterDigests[Seed() - 1];
  EXPECT_EQ(Hex64(RasterDigest(raster)), Hex64(expected)) << raster.description;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedRaster,
                         ::testing::Combine(::testing::Range(1,
                                                             static_cast<int>(std::size(kRasterDigests)) + 1),
                                            ::testing::Bool()),
                         CaseName);

}  // namespace
}  // namespace telso::gif::testing
