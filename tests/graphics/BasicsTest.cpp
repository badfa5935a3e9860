/*
 * Checks the small parts the graphics classes rest on: a memory stream's bytes, size and position,
 * the reference count of shared images, the error for an assignment between unlike classes, and
 * the turning of system colours into RGB values. Each test makes its own objects, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/graphics/Bitmap.h"
#include "core/graphics/Exceptions.h"
#include "core/graphics/Icon.h"
#include "core/graphics/MemoryStream.h"
#include "core/graphics/SharedImage.h"

namespace telso::graphics {
namespace {

TEST(MemoryStream, WritesReadsAndResizes) {
  TMemoryStream s;
  s.Write("abcdef", 6);
  EXPECT_EQ(s.Size(), 6u);
  EXPECT_EQ(s.Position(), 6u);
  // Writing at position 2 overwrites "cd" in place, so the size stays 6. The read then asks for 8
  // bytes and gets the 6 there are.
  s.SetPosition(2);
  s.Write("XY", 2);
  char buffer[8] = {};
  s.SetPosition(0);
  EXPECT_EQ(s.Read(buffer, 8), 6u);
  EXPECT_EQ(std::string(buffer, 6), "abXYef");
  // The position stood at 6 after the read; cutting the stream to 3 bytes pulls it back to the new
  // end.
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3u);
  s.Clear();
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.Read(buffer, 1), 0u);
}

// Blocks of 2 MiB and more are placed apart from small ones; a stream that
// grows across that size, is cut back, copied and cleared keeps its bytes.
TEST(MemoryStream, KeepsItsBytesAcrossTheSizeOfALargeBlock) {
  constexpr std::size_t kLarge = std::size_t{2} << 20;
  TMemoryStream s;
  std::vector<std::uint8_t> expected;
  for (std::size_t i = 0; expected.size() < kLarge + 5000; ++i) {
    // The pieces count upwards, so a lost or moved block would show. 2 MiB is not a multiple of 3,
    // so one piece straddles the boundary.
    const std::uint8_t piece[3] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                   static_cast<std::uint8_t>(i >> 16)};
    s.Write(piece, 3);
    expected.insert(expected.end(), piece, piece + 3);
  }
  EXPECT_EQ(s.Vector(), expected);
  s.Reserve(3 * kLarge);
  EXPECT_EQ(s.Vector(), expected);
  s.SetSize(100);
  expected.resize(100);
  EXPECT_EQ(s.Vector(), expected);
  TMemoryStream copy = s;
  copy.SetSize(kLarge);
  EXPECT_EQ(copy.Bytes()[99], expected[99]);
  EXPECT_EQ(copy.Bytes()[kLarge - 1], 0);
  s.Clear();
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(copy.Size(), kLarge);
}

class Counted : public TSharedImage {
 public:
  explicit Counted(int& freed) : freed_(freed) {}

 protected:
  void FreeHandle() override { ++freed_; }

 private:
  int& freed_;
};

TEST(SharedImage, TheLastReleaseFrees) {
  int freed = 0;
  // A new object starts without a reference: it takes two calls of Reference to make the second
  // Release the freeing one.
  auto* shared = new Counted(freed);
  shared->Reference();
  shared->Reference();
  TSharedImage::Release(shared);
  EXPECT_EQ(freed, 0);
  TSharedImage::Release(shared);
  EXPECT_EQ(freed, 1);
  TSharedImage::Release(nullptr);
}

TEST(Persistent, DefaultAssignmentError) {
  TBitmap bitmap;
  TIcon icon(2, 2);
  try {
    bitmap.Assign(&icon);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TIcon to a TBitmap");
  }
  EXPECT_EQ(AssignErrorMessage("nil", "TBitmap"), "Cannot assign a nil to a TBitmap");
}

TEST(Colours, SystemColoursResolve) {
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), 0x030201u);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
}

}  // namespace
}  // namespace telso::graphics
