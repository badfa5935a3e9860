// Prints GeneratedCaseDigests.h: the digest of every generated case
// (GeneratedPictures.h) as the encoder it is linked with makes it, as many
// cases as the header held. scripts/gif-case-digests builds it against the
// encoder of a named commit.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "gif/GeneratedCaseDigests.h"
#include "gif/GeneratedPictures.h"

namespace {

// The description names the seed itself.
void PrintLine(std::uint64_t digest, const std::string& description) {
  std::printf("    0x%016llXull,  // %s\n", static_cast<unsigned long long>(digest), description.c_str());
}

}  // namespace

int main() {
  using namespace telso::gif::testing;
  std::printf(
      "// Digests of the generated cases (GeneratedPictures.h), seed 1 first, as the\n"
      "// reference encoder makes them. The comment of each line names the case.\n"
      "// Written by scripts/gif-case-digests COMMIT, from that commit's encoder.\n"
      "#pragma once\n\n#include <cstdint>\n\nnamespace telso::gif::testing {\n\n// clang-format off\n"
      "inline constexpr std::uint64_t kPictureDigests[] = {\n");
  for (std::size_t seed = 1; seed <= std::size(kPictureDigests); ++seed) {
    const auto picture = MakePicture(seed);
    PrintLine(PictureDigest(picture.bmp), picture.description);
  }
  std::printf("};\ninline constexpr std::uint64_t kRasterDigests[] = {\n");
  for (std::size_t seed = 1; seed <= std::size(kRasterDigests); ++seed) {
    const auto raster = MakeRaster(seed);
    PrintLine(RasterDigest(raster), raster.description);
  }
  std::printf("};\n// clang-format on\n\n}  // namespace telso::gif::testing\n");
  return 0;
}
