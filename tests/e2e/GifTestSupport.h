// Reading the written GIF files back in the tests: giflib decodes them, and
// a walk over the bytes checks the block layout of a chart snapshot. Also a
// record the window can open under the regional decimal separator.
#pragma once

#include "core/graphics/Bitmap.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace telso::testing {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);

// The first image of a GIF stream as RGB32 pixels (null when giflib refuses
// the stream); imageCount is the number of images giflib found.
struct DecodedGif {
  QImage image;
  int imageCount = 0;
  std::string error;
};
DecodedGif DecodeGif(const std::vector<std::uint8_t>& bytes);

// "GIF87a", the screen descriptor (width, height, packed 0xF7, background 0,
// aspect 0), 768 bytes of global table, one image descriptor at (0, 0) of
// the same size with packed 0x00, minimum code size 8, sub-blocks of 1 to
// 255 bytes ended by a zero-length block, then the trailer as the last byte.
::testing::AssertionResult HasSnapshotLayout(const std::vector<std::uint8_t>& bytes, int width, int height);

// What the encoder makes of a snapshot: the bitmap reduced to 8 bits by the
// standard method, read back through its colour table.
QImage ReducedSnapshot(const graphics::TBitmap& snapshot);

// The number of different colours of a picture.
int CountColours(const QImage& image);

// The first pixel where two pictures differ, or an empty string when they
// are equal in size and every pixel.
std::string FirstDifference(const QImage& actual, const QImage& expected);

// The regional decimal separator as the window converts with it.
char RegionalSeparator();

// A plain record (Windows-1251, CR LF) whose numbers use the regional
// decimal separator: tag "OC-0007", task 3 answered wrongly.
std::string RegionalRecord();

}  // namespace telso::testing
