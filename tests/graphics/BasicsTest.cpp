#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Exceptions.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/MemoryStream.h"
#include "platform/graphics/SharedImage.h"

namespace telso::graphics {
namespace {

TEST(MemoryStream, WritesReadsAndResizes) {
  TMemoryStream s;
  s.Write("abcdef", 6);
  EXPECT_EQ(s.Size(), 6u);
  EXPECT_EQ(s.Position(), 6u);
  s.SetPosition(2);
  s.Write("XY", 2);
  char buffer[8] = {};
  s.SetPosition(0);
  EXPECT_EQ(s.Read(buffer, 8), 6u);
  EXPECT_EQ(std::string(buffer, 6), "abXYef");
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3u);
  s.Clear();
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.Read(buffer, 1), 0u);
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
