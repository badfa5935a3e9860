/*
 * Checks the image object around the encoder: what assignment builds from bitmaps, icons, cursors,
 * frames and other images, which revision results, and what reaches a bitmap, the clipboard or a
 * canvas. Assigning a bitmap only stores it; GifBytes encodes later and keeps the result in the
 * frame's ItemData. Images assigned from one another hold the same reference-counted data, so
 * encoding one serves both. PrepareControlBlock turns a frame's delay, key colour and disposal
 * into an extension and can raise Revision.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/gif/GIFImage.h"
#include "core/graphics/Icon.h"
#include "core/graphics/Picture.h"
#include "gif/GifFixtures.h"

namespace telso::gif {
namespace {

using graphics::TBitmap;
using testing::PaletteBitmap;

TEST(GifModel, AssigningNoSourceGivesAnEmptyImage) {
  TGIFImage image;
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  image.Assign(bitmap.get());
  // Assigned over an existing frame, so this tests clearing and not just the starting state.
  // ActiveFrame must become -1, since 0 would name a frame that is gone.
  image.Assign(nullptr);
  EXPECT_EQ(image.Revision, 0);
  EXPECT_EQ(image.FrameCount(), 0);
  EXPECT_TRUE(image.GetEmpty());
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 0);
  EXPECT_EQ(image.CanvasWidth(), 0);
  EXPECT_EQ(image.CanvasHeight(), 0);
  EXPECT_EQ(image.ActiveFrame, -1);
}

TEST(GifModel, AssigningABitmapGivesOneFrame) {
  TGIFImage image;
  int changes = 0;
  image.OnChange = [&](graphics::TGraphic&) { ++changes; };
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  image.Assign(bitmap.get());
  ASSERT_EQ(image.FrameCount(), 1);
  TGIFFrame* frame = image.FrameAt(0);
  EXPECT_EQ(frame->Offset.x, 0);
  EXPECT_EQ(frame->Offset.y, 0);
  EXPECT_EQ(image.ActiveFrame, 0);
  EXPECT_EQ(image.Revision, 1);
  EXPECT_EQ(frame->KeyColor, graphics::clNone);
  EXPECT_EQ(image.CanvasWidth(), 6);
  EXPECT_EQ(image.CanvasHeight(), 5);
  EXPECT_EQ(image.GetWidth(), 6);
  EXPECT_EQ(image.GetHeight(), 5);
  EXPECT_FALSE(image.GetEmpty());
  EXPECT_FALSE(frame->ItemData->CodeStream);
  // The fixture's index here is 3 + 2 * 4 = 11, against 3 in the top row, so a copy turned upside
  // down would fail.
  EXPECT_EQ(frame->FrameBitmap->GetPixel(3, 4), bitmap->GetPixel(3, 4));
  EXPECT_GE(changes, 1);
}

// An empty source still adds a frame, but one whose FrameBitmap is null, so FrameCount is 1 while
// GetEmpty is true. Saving has to fail before the first byte is written.
TEST(GifModel, AssigningAnEmptyBitmapGivesAFrameWithoutBitmap) {
  TGIFImage image;
  TBitmap empty;
  image.Assign(&empty);
  ASSERT_EQ(image.FrameCount(), 1);
  EXPECT_FALSE(image.FrameAt(0)->FrameBitmap);
  EXPECT_TRUE(image.GetEmpty());
  graphics::TMemoryStream out;
  try {
    image.SaveToStream(out);
    FAIL();
  } catch (const graphics::EInvalidGraphicOperation& e) {
    EXPECT_STREQ(e.what(), kNoDataMessage);
  }
  EXPECT_EQ(out.Size(), 0u);
}

// One plain frame needs only revision 1; a second frame or a filled extension needs 2. Copying an
// image carries its revision over, while copying a single plain frame out of it gives 1 again.
TEST(GifModel, RevisionRules) {
  TGIFImage image;
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  image.Assign(bitmap.get());
  EXPECT_EQ(image.Revision, 1);
  EXPECT_EQ(image.AppendGraphicFrame(bitmap.get()), 1);
  EXPECT_EQ(image.Revision, 2);  // a second frame, without any extension

  TGIFImage copy;
  copy.Assign(&image);
  EXPECT_EQ(copy.Revision, 2);

  TGIFImage fromFrame;
  fromFrame.Assign(image.FrameAt(1));
  EXPECT_EQ(fromFrame.Revision, 1);
  EXPECT_EQ(fromFrame.FrameCount(), 1);

  TGIFImage commented;
  commented.Assign(bitmap.get());
  // Merely asking for the strings creates the extension. GifBytes drops it while it is empty, so
  // it must not push the revision to 2.
  commented.FrameAt(0)->CommentStrings();  // an empty comment extension
  commented.GifBytes();
  EXPECT_EQ(commented.Revision, 1);
  EXPECT_FALSE(LastExtensionOfKind(commented.FrameAt(0)->ExtensionList.get(), ekComment));
  commented.FrameAt(0)->CommentStrings().Add("x");
  // No delay, key colour or disposal is set, so the comment text alone accounts for revision 2.
  commented.FrameAt(0)->PrepareControlBlock();
  EXPECT_EQ(commented.Revision, 2);
}

struct ControlCase {
  std::uint16_t delayMs;
  graphics::TColor key;
  std::uint8_t disposal;
  bool block;
  std::uint8_t packed;
  std::uint16_t delay;
  std::uint8_t index;
};

TEST(GifModel, PrepareControlBlock) {
  const graphics::TColor inTable = graphics::RGB(10, 20, 30);
  // Any setting other than the default makes a block. packed is disposal * 4, plus 1 for a key
  // colour found in the table: disposal 2 with a key gives 8 + 1 = 0x09. delay counts hundredths
  // of a second, rounded down, so 1234 ms becomes 123, and 5 ms becomes 0 yet still makes a block.
  const std::vector<ControlCase> cases = {
      {0, graphics::clNone, 0, false, 0, 0, 0},
      {1234, graphics::clNone, 0, true, 0x00, 123, 0},
      {5, graphics::clNone, 0, true, 0x00, 0, 0},
      {0, graphics::RGB(1, 2, 3), 0, true, 0x00, 0, 0},  // key colour not in the table
      {0, inTable, 0, true, 0x01, 0, 2},
      {0, graphics::clNone, 3, true, 0x0C, 0, 0},
      {70, inTable, 2, true, 0x09, 7, 2},
  };
  for (const ControlCase& c : cases) {
    TGIFImage image;
    auto bitmap = PaletteBitmap(2, 2, graphics::pf8bit);
    image.Assign(bitmap.get());
    TGIFFrame* frame = image.FrameAt(0);
    // The frame is not encoded yet, so the table in which the key colour is looked up is filled by
    // hand. The key sits at position 2, the expected index.
    frame->ItemData->LocalTable.EntryCount = 4;
    frame->ItemData->LocalTable.Entries[2] = RgbTriplet{10, 20, 30};
    frame->DelayMs = c.delayMs;
    frame->KeyColor = c.key;
    frame->DisposalCode = c.disposal;
    frame->PrepareControlBlock();
    TExtension* block = LastExtensionOfKind(frame->ExtensionList.get(), ekGraphicControl);
    ASSERT_EQ(block != nullptr, c.block) << c.delayMs;
    EXPECT_EQ(image.Revision, c.block ? 2 : 1);
    if (!block) continue;
    // The block holds its size 4, the packed flags, a two-byte delay with the low byte first, the
    // colour index and a terminator.
    EXPECT_EQ(block->FixedBlock[0], 4);
    EXPECT_EQ(block->FixedBlock[1], c.packed);
    EXPECT_EQ(graphics::ReadLE16(block->FixedBlock.data() + 2), c.delay);
    EXPECT_EQ(block->FixedBlock[4], c.index);
    EXPECT_EQ(block->FixedBlock[5], 0);
  }
}

TEST(GifModel, AnExistingControlBlockStaysAndKeepsItsOtherBits) {
  TGIFImage image;
  auto bitmap = PaletteBitmap(2, 2, graphics::pf8bit);
  image.Assign(bitmap.get());
  TGIFFrame* frame = image.FrameAt(0);
  frame->ExtensionList = std::make_unique<TExtensionList>();
  frame->ExtensionList->push_back(std::make_unique<TExtension>(ekGraphicControl));
  // 0xE3 is 1110 0011 in binary: three reserved bits, the user input bit and the transparency bit.
  // Without a key colour only bit 0 goes, giving 0xE2. The delay bytes become 0, while index 7
  // stays, having no meaning once bit 0 is clear.
  frame->ExtensionList->back()->FixedBlock = {4, 0xE3, 9, 9, 7, 0};
  frame->PrepareControlBlock();
  EXPECT_EQ(frame->ExtensionList->back()->FixedBlock[1], 0xE2);  // bit 0 cleared, disposal 0
  EXPECT_EQ(frame->ExtensionList->back()->FixedBlock[4], 7);
  EXPECT_EQ(graphics::ReadLE16(frame->ExtensionList->back()->FixedBlock.data() + 2), 0);
}

// Equality means the same ScreenData object, not the same content: a and c come from one bitmap
// and still differ.
TEST(GifModel, EqualsOnlyWhenScreenDataIsShared) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage a, b, c;
  a.Assign(bitmap.get());
  b.Assign(&a);
  c.Assign(bitmap.get());
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_TRUE(b.Equals(&a));
  EXPECT_FALSE(a.Equals(&c));
  EXPECT_FALSE(a.Equals(bitmap.get()));
}

// Assignment between images shares references, so encoding through a also fills b's code stream
// and global table. Destroying b must give its references back, which the counts of 1 at the end
// confirm.
TEST(GifModel, AssignedImagesShareTheirData) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage a;
  a.Assign(bitmap.get());
  auto b = std::make_unique<TGIFImage>();
  b->Assign(&a);
  EXPECT_EQ(b->ScreenData, a.ScreenData);
  EXPECT_EQ(b->FrameAt(0)->ItemData, a.FrameAt(0)->ItemData);
  EXPECT_EQ(a.ScreenData->RefCount(), 2);
  a.GifBytes();  // encodes the shared item
  ASSERT_TRUE(b->FrameAt(0)->ItemData->CodeStream);
  EXPECT_GT(b->FrameAt(0)->ItemData->CodeStream->Size(), 0u);
  EXPECT_EQ(b->ScreenData->GlobalTable.EntryCount, 256);
  b.reset();
  EXPECT_EQ(a.ScreenData->RefCount(), 1);
  EXPECT_EQ(a.FrameAt(0)->ItemData->RefCount(), 1);
}

// Both setters refuse whatever the value, even 0, which is already the size of an empty image.
TEST(GifModel, SetWidthAndSetHeightAlwaysRaise) {
  TGIFImage image;
  for (int value : {0, 1, 6, -3, 70000}) {
    for (bool width : {true, false}) {
      try {
        width ? image.SetWidth(value) : image.SetHeight(value);
        ADD_FAILURE() << value;
      } catch (const graphics::EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), kCannotResizeMessage);
      }
    }
  }
}

// A frame marks transparency by one colour, not by a mask, so the icon is drawn on a fuchsia
// ground and fuchsia becomes the key colour. The masked pixel (2, 1) lets that ground show.
TEST(GifModel, AnIconIsDrawnOverFuchsia) {
  graphics::TIcon icon(3, 2);
  icon.SetPixel(0, 0, graphics::RGB(1, 2, 3));
  icon.SetPixel(1, 0, graphics::RGB(4, 5, 6));
  icon.SetMasked(2, 1);
  TGIFImage image;
  image.AppendGraphicFrame(&icon);
  TGIFFrame* frame = image.FrameAt(0);
  ASSERT_TRUE(frame->FrameBitmap);
  EXPECT_EQ(frame->FrameBitmap->Width(), 3);
  EXPECT_EQ(frame->FrameBitmap->Height(), 2);
  EXPECT_EQ(frame->FrameBitmap->GetPixel(1, 0), graphics::RGB(4, 5, 6));
  EXPECT_EQ(frame->FrameBitmap->GetPixel(2, 1), graphics::clFuchsia);
  EXPECT_EQ(frame->KeyColor, graphics::clFuchsia);
  EXPECT_TRUE(image.GetTransparent());
}

// Cursor times count sixtieths of a second: 6 * 1000 / 60 = 100 ms, and 10 * 1000 / 60 = 166.67,
// cut to 166.
TEST(GifModel, CursorFramesBecomeTimedFrames) {
  graphics::TCursorAnimation cursor;
  for (int t : {6, 10}) {
    auto icon = std::make_shared<graphics::TIcon>(2, 2);
    icon->SetPixel(0, 0, graphics::RGB(9, 9, 9));
    cursor.Frames().push_back({icon, t});
  }
  TGIFImage image;
  image.Assign(&cursor);
  ASSERT_EQ(image.FrameCount(), 2);
  EXPECT_EQ(image.FrameAt(0)->DelayMs, 100);
  EXPECT_EQ(image.FrameAt(1)->DelayMs, 166);
  EXPECT_EQ(image.BackdropColor, graphics::clWindow);
  EXPECT_EQ(image.Revision, 2);
}

TEST(GifModel, AssigningToABitmapGivesTheActiveFrame) {
  auto source = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(source.get());
  image.FrameAt(0)->KeyColor = source->GetPixel(1, 1);
  TBitmap target;
  target.Assign(&image);
  ASSERT_EQ(target.Width(), 6);
  EXPECT_EQ(target.GetPixel(5, 4), source->GetPixel(5, 4));
  EXPECT_TRUE(target.GetTransparent());
  EXPECT_EQ(target.TransparentColor(), source->GetPixel(1, 1));

  // The target still holds the earlier picture, so this shows that an empty image clears it.
  TGIFImage empty;
  target.Assign(&empty);
  EXPECT_TRUE(target.Empty());
}

TEST(GifModel, AssigningAFrameOfTheImageItselfKeepsIt) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  image.AppendGraphicFrame(bitmap.get());
  // The source frame belongs to the image being replaced. Its data has to be taken over before the
  // old frames are released, or the assignment would read a destroyed object.
  image.Assign(image.FrameAt(1));
  ASSERT_EQ(image.FrameCount(), 1);
  EXPECT_EQ(image.GetWidth(), 6);
}

TEST(GifModel, UnknownSourcesRaiseTheAssignmentError) {
  TGIFImage image;
  TExtension extension;
  try {
    image.Assign(&extension);
    FAIL();
  } catch (const graphics::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TExtension to a TGIFImage");
  }
}

// The test registers nothing itself, so the class, file format and clipboard format must already
// be in their tables when it runs.
TEST(GifModel, TheFormatIsRegistered) {
  const graphics::TPictureFileFormat* format = graphics::FindFileFormat("GIF");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->description, "CompuServe GIF Image");
  EXPECT_EQ(format->create()->ClassName(), "TGIFImage");
  EXPECT_EQ(graphics::ClipboardFormatName(GifClipboardFormat()), "GIF Image");
  EXPECT_EQ(graphics::FindClipboardGraphic(GifClipboardFormat()), "TGIFImage");
  EXPECT_TRUE(graphics::IsPersistentClassRegistered("TGIFFrame"));
}

// Copying to the clipboard does not encode: before the first GifBytes call only the bitmap is
// offered. Afterwards the stored data goes along, in the form that GifBytes(true) returns.
TEST(GifModel, ClipboardBytesOnlyOnceEveryFrameIsEncoded) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  TClipboardData before;
  image.SaveToClipboardFormat(before);
  EXPECT_EQ(before.bitmapFormat, kClipboardBitmapFormat);
  EXPECT_NE(before.bitmap, nullptr);
  EXPECT_TRUE(before.gifBytes.empty());
  const auto withLength = image.GifBytes(true);
  TClipboardData after;
  image.SaveToClipboardFormat(after);
  EXPECT_EQ(after.gifBytes, withLength);
  EXPECT_EQ(after.gifFormat, GifClipboardFormat());
}

// The 2 x 1 source is stretched to 4 x 2, so pixel 0 covers columns 0 and 1, and pixel 1, the key,
// covers columns 2 and 3. The ground colour matches neither, so a skipped pixel can be told from a
// drawn one.
TEST(GifModel, DrawingLeavesOutTheKeyColourOnlyWhenTransparent) {
  auto source = PaletteBitmap(2, 1, graphics::pf8bit);
  const graphics::TColor key = source->GetPixel(1, 0);
  for (bool transparent : {true, false}) {
    TGIFImage image;
    image.Assign(source.get());
    image.FrameAt(0)->KeyColor = key;
    image.SetTransparent(transparent);
    TBitmap target(4, 2);
    target.Canvas().SetBrushColor(graphics::RGB(1, 1, 1));
    target.Canvas().FillRect(graphics::TRect{0, 0, 4, 2});
    target.Canvas().StretchDraw(graphics::TRect{0, 0, 4, 2}, image);
    EXPECT_EQ(target.GetPixel(0, 1), source->GetPixel(0, 0));
    EXPECT_EQ(target.GetPixel(3, 1), transparent ? graphics::RGB(1, 1, 1) : key);
  }
}

// Each of the three readers refuses with the message and leaves the image
// and the data it was given as they were, even for a real GIF stream.
TEST(GifModel, ReadingIsReportedUnsupported) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage source;
  source.Assign(bitmap.get());
  TClipboardData clipboard;
  source.SaveToClipboardFormat(clipboard);  // a bitmap only: nothing is encoded yet
  const std::vector<std::uint8_t> gif = source.GifBytes();
  source.SaveToClipboardFormat(clipboard);  // now with the GIF bytes too
  ASSERT_FALSE(clipboard.gifBytes.empty());

  // The readers take different inputs, so each is wrapped to one signature; the clipboard reader
  // ignores the stream and uses the data captured from above.
  const struct {
    const char* name;
    std::function<void(TGIFImage&, graphics::TMemoryStream&)> read;
  } readers[] = {
      {"LoadFromStream", [](TGIFImage& image, graphics::TMemoryStream& in) { image.LoadFromStream(in); }},
      {"ReadData", [](TGIFImage& image, graphics::TMemoryStream& in) { image.ReadData(in); }},
      {"LoadFromClipboardFormat",
       [&](TGIFImage& image, graphics::TMemoryStream&) { image.LoadFromClipboardFormat(clipboard); }},
  };
  for (const auto& r : readers) {
    TGIFImage image;
    image.Assign(bitmap.get());
    graphics::TMemoryStream in;
    in.Write(gif);
    // Rewinding offers the readers a complete GIF and sets the baseline of 0, so one that consumed
    // any bytes before refusing would be caught.
    in.SetPosition(0);
    try {
      r.read(image, in);
      ADD_FAILURE() << r.name << " did not refuse";
    } catch (const graphics::EInvalidGraphicOperation& e) {
      EXPECT_STREQ(e.what(), kReadingUnsupportedMessage) << r.name;
    }
    EXPECT_EQ(in.Position(), 0u) << r.name;
    EXPECT_EQ(image.FrameCount(), 1) << r.name;
    // Both images come from the same bitmap, so equal bytes show that the frame's content survived
    // and not just the frame count.
    EXPECT_EQ(image.GifBytes(), gif) << r.name;
  }
}

}  // namespace
}  // namespace telso::gif
