/*
 * Checks the bytes an image writes, first in memory and then in files. The layout tests build
 * small palette bitmaps, save them and compare slices of the stream at computed offsets. The file
 * tests take the stream form as the reference: whatever way a file was produced, it must equal
 * what the image gives in memory, and a save that fails must leave the folder as it was. Progress
 * handlers serve there to look at, stop or change a save while its picture is being coded. The
 * codes are made by the first successful save and used again by later ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "core/gif/GIFImage.h"
#include "core/graphics/AtomicFile.h"
#include "gif/GifFixtures.h"
#include "gif/GifTestSupport.h"
#include "tests/support/TempDir.h"
#ifndef _WIN32
#include "tests/support/FileFaults.h"
#endif

namespace telso::gif {
namespace {

using graphics::TMemoryStream;
using testing::ColourBitmap;
using testing::Hex;
using testing::PaletteBitmap;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The range must lie within the vector, as nothing is checked here.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& v, std::size_t at, std::size_t n) {
  return {v.begin() + static_cast<std::ptrdiff_t>(at), v.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

TEST(GifWriter, OneBitmapLayout) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  const auto gif = image.GifBytes();
  // Read after GifBytes, because the code stream is made by the save.
  const auto& code = image.FrameAt(0)->ItemData->CodeStream->Vector();
  // Header and screen descriptor take 13 bytes, 256 table entries 768, the image descriptor 10 and
  // the trailer 1. The slices below rely on this size, so a mismatch ends the test.
  ASSERT_EQ(gif.size(), 13u + 768u + 10u + code.size() + 1u);
  // Without extensions the version is "87a". Width and height are stored low byte first. In F7 the
  // top bit announces a global table and the low three bits give its size: 2^(7 + 1) = 256
  // entries.
  EXPECT_EQ(Slice(gif, 0, 13), Hex("47 49 46 38 37 61 06 00 05 00 F7 00 00"));
  for (int i = 0; i < 256; ++i) {
    const graphics::RgbQuad q = bitmap->PaletteEntries()[static_cast<std::size_t>(i)];
    ASSERT_EQ(Slice(gif, 13 + 3 * static_cast<std::size_t>(i), 3),
              (std::vector<std::uint8_t>{q.red, q.green, q.blue}));
  }
  // 781 is 13 + 768, where the table ends. The last byte is 0 as this frame uses the global table
  // and has none of its own.
  EXPECT_EQ(Slice(gif, 781, 10), Hex("2C 00 00 00 00 06 00 05 00 00"));
  EXPECT_EQ(Slice(gif, 791, code.size()), code);
  // The code stream brings its minimum code size as its first byte, and the writer adds none.
  EXPECT_EQ(code.front(), 8);
  EXPECT_EQ(gif.back(), 0x3B);
}

TEST(GifWriter, LoopingBlockOnlyWithTwoFrames) {
  auto bitmap = PaletteBitmap(2, 2, graphics::pf1bit);
  // The count of 1 near the end is what an image writes when its LoopCount was not set.
  const auto loop = Hex("21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 03 01 01 00 00");
  TGIFImage one;
  one.Assign(bitmap.get());
  // The flag alone is not enough: with a single frame there is nothing to repeat, and the block is
  // left out.
  one.LoopFlag = true;
  auto gif = one.GifBytes();
  EXPECT_EQ(gif[19], 0x2C);  // 13 + 6 table bytes: straight to the descriptor

  TGIFImage two;
  two.Assign(bitmap.get());
  two.AppendGraphicFrame(bitmap.get());
  two.LoopFlag = true;
  gif = two.GifBytes();
  // The looping block is an extension, so the version has to be "89a".
  EXPECT_EQ(Slice(gif, 0, 6), Bytes("GIF89a"));
  EXPECT_EQ(Slice(gif, 19, loop.size()), loop);
}

TEST(GifWriter, ASecondFrameCarriesALocalTable) {
  auto first = PaletteBitmap(2, 2, graphics::pf8bit);
  auto second = PaletteBitmap(3, 1, graphics::pf4bit);
  TGIFImage image;
  image.Assign(first.get());
  image.AppendGraphicFrame(second.get());
  const auto gif = image.GifBytes();
  // The first frame uses the global table. The second has other colours and must bring its own, or
  // it would be shown in those of the first.
  EXPECT_FALSE(image.FrameAt(0)->OwnTableFlag);
  EXPECT_TRUE(image.FrameAt(1)->OwnTableFlag);
  const std::size_t secondAt = 13 + 768 + 10 + image.FrameAt(0)->ItemData->CodeStream->Size();
  // In 83 the top bit announces a local table, and the low bits give 2^(3 + 1) = 16 entries, which
  // are 48 bytes.
  EXPECT_EQ(Slice(gif, secondAt, 10), Hex("2C 00 00 00 00 03 00 01 00 83"));
  const graphics::RgbQuad q = second->PaletteEntries()[1];
  // Entry 1 is compared: it lies 10 descriptor bytes and one 3-byte entry after the start of the
  // frame.
  EXPECT_EQ(Slice(gif, secondAt + 13, 3), (std::vector<std::uint8_t>{q.red, q.green, q.blue}));
  EXPECT_EQ(gif[secondAt + 10 + 48], 4);  // minimum code size after the 16-entry table
}

// Lines are cut one by one and not joined first: 600 characters give 255, 255 and 90, and "xy"
// then gets its own block of 2. An empty line writes nothing, because a block of length 0 would
// end the data early.
TEST(GifWriter, SubBlocks) {
  const std::string s255(255, 'a'), s256(256, 'b'), s600(600, 'c');
  const std::vector<std::pair<std::vector<std::string>, std::vector<int>>> cases = {
      {{}, {}},        {{""}, {}},         {{"abc"}, {3}},
      {{s255}, {255}}, {{s256}, {255, 1}}, {{s600, "", "xy"}, {255, 255, 90, 2}},
  };
  for (const auto& [lines, sizes] : cases) {
    graphics::TStringList list;
    std::string all;
    for (const auto& l : lines) {
      list.Add(l);
      all += l;
    }
    TMemoryStream out;
    WriteSubBlocks(out, list);
    std::vector<std::uint8_t> expected;
    std::size_t at = 0;
    for (int n : sizes) {
      expected.push_back(static_cast<std::uint8_t>(n));
      expected.insert(expected.end(), all.begin() + static_cast<std::ptrdiff_t>(at),
                      all.begin() + static_cast<std::ptrdiff_t>(at) + n);
      at += static_cast<std::size_t>(n);
    }
    // The terminator is there even without any line.
    expected.push_back(0);
    EXPECT_EQ(out.Vector(), expected) << lines.size();
  }
}

TEST(GifWriter, CommentBlockComesBeforeTheTrailer) {
  auto bitmap = PaletteBitmap(2, 2, graphics::pf1bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  image.ScreenData->CommentLines.Add(std::string(300, 'z'));
  // The empty line must leave no trace in the tail expected below.
  image.ScreenData->CommentLines.Add("");
  const auto gif = image.GifBytes();
  EXPECT_EQ(Slice(gif, 0, 6), Bytes("GIF89a"));
  std::vector<std::uint8_t> tail = Hex("21 FE FF");
  tail.insert(tail.end(), 255, 'z');
  tail.push_back(45);
  tail.insert(tail.end(), 45, 'z');
  tail.push_back(0);
  tail.push_back(0x3B);
  // Compared from the end, so the test does not depend on the length of what comes before the
  // comment.
  EXPECT_EQ(Slice(gif, gif.size() - tail.size(), tail.size()), tail);
}

// The backdrop colour is looked up in the global table. No colour, or one the table does not
// contain, gives index 0.
TEST(GifWriter, BackgroundIndex) {
  auto bitmap = PaletteBitmap(2, 2, graphics::pf4bit);
  const graphics::RgbQuad q = bitmap->PaletteEntries()[5];
  const std::vector<std::pair<graphics::TColor, int>> cases = {
      {graphics::clNone, 0}, {graphics::RGB(q.red, q.green, q.blue), 5}, {graphics::RGB(1, 250, 3), 0}};
  for (const auto& [colour, index] : cases) {
    TGIFImage image;
    image.Assign(bitmap.get());
    image.BackdropColor = colour;
    const auto gif = image.GifBytes();
    EXPECT_EQ(gif[10], 0xB3);  // 16 entries, 4 bits
    EXPECT_EQ(gif[11], index);
  }
}

// A table holds 2, 4, 8 up to 256 entries, so 256 gives 8. A count of 1 is refused although it is
// a power of two, and so is 512, which needs 9 bits.
TEST(GifWriter, CountToBits) {
  for (int bits = 1; bits <= 8; ++bits) EXPECT_EQ(CountToBits(1 << bits), bits);
  for (int count : {-2, 0, 1, 3, 100, 255, 512}) {
    try {
      CountToBits(count);
      ADD_FAILURE() << count;
    } catch (const graphics::EInvalidGraphicOperation& e) {
      EXPECT_STREQ(e.what(), kBadColourCountMessage);
    }
  }
}

TEST(GifWriter, AGlobalTableOfBadSizeStopsTheSaveAndWritesNothing) {
  auto bitmap = PaletteBitmap(2, 2, graphics::pf1bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  // The first save fills the global table. Only then is its count spoilt, and as the codes exist
  // already, the next save meets the bad value instead of making the table anew.
  image.GifBytes();
  image.ScreenData->GlobalTable.EntryCount = 3;
  TMemoryStream out;
  EXPECT_THROW(image.SaveToStream(out), graphics::EInvalidGraphicOperation);
  // The size is refused before the first byte goes out, so the target does not keep a header
  // without a picture.
  EXPECT_EQ(out.Size(), 0u);
}

TEST(GifWriter, WriteDataIsTheStreamWithItsLength) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  TMemoryStream plain, prefixed;
  image.SaveToStream(plain);
  // The length is four bytes, low byte first, and does not count itself.
  image.WriteData(prefixed);
  ASSERT_EQ(prefixed.Size(), plain.Size() + 4);
  EXPECT_EQ(graphics::ReadLE32(prefixed.Memory()), plain.Size());
  EXPECT_EQ(Slice(prefixed.Vector(), 4, plain.Size()), plain.Vector());
}

TEST(GifWriter, NoFrameIsAnErrorAndTheTargetKeepsItsBytes) {
  TGIFImage image;
  TMemoryStream out;
  // The target already has content, so the test shows that a refused save neither clears it nor
  // adds to it.
  out.Write(Hex("01 02"));
  EXPECT_THROW(image.SaveToStream(out), graphics::EInvalidGraphicOperation);
  EXPECT_EQ(out.Vector(), Hex("01 02"));
}

TEST(GifWriter, ASecondSaveEncodesNothing) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  const auto first = image.GifBytes();
  const graphics::TMemoryStream* code = image.FrameAt(0)->ItemData->CodeStream.get();
  bitmap->SetPixelIndex(0, 0, 77);  // the frame shares nothing with this bitmap any more
  // Painting on the frame's own bitmap does not drop its codes either. The same bytes and the same
  // code stream address show that the kept codes were written.
  image.FrameAt(0)->FrameBitmap->SetPixelIndex(0, 0, 77);
  EXPECT_EQ(image.GifBytes(), first);
  EXPECT_EQ(image.FrameAt(0)->ItemData->CodeStream.get(), code);
}

TEST(GifWriter, SizesBeyond16BitsAreRefused) {
  // A 6 x 5 frame: the canvas must stay within 0..65535 on both axes.
  const struct {
    TPoint offset;
    bool fits;
  } kCases[] = {
      {{65529, 65530}, true}, {{65530, 0}, false}, {{0, 65531}, false},
      {{-1, 0}, false},       {{0, -3}, false},    {{-70000, 0}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.offset.x << "," << c.offset.y);
    auto bitmap = PaletteBitmap(6, 5, graphics::pf1bit);
    TGIFImage image;
    image.Assign(bitmap.get());
    image.FrameAt(0)->Offset = c.offset;
    TMemoryStream out;
    if (c.fits) {
      EXPECT_NO_THROW(image.SaveToStream(out));
      EXPECT_GT(out.Size(), 0u);
      continue;
    }
    try {
      image.SaveToStream(out);
      ADD_FAILURE() << "saved";
    } catch (const graphics::EInvalidGraphicOperation& e) {
      EXPECT_STREQ(e.what(), kTooLargeMessage);
    }
    // A refused save has written nothing, not even a header.
    EXPECT_EQ(out.Size(), 0u);
  }

  TMemoryStream out;

  // Here the bitmap itself is too wide, without any offset.
  auto wide = std::make_unique<graphics::TBitmap>(65536, 1, graphics::pf1bit);
  TGIFImage tooWide;
  tooWide.Assign(wide.get());
  EXPECT_THROW(tooWide.SaveToStream(out), graphics::EInvalidGraphicOperation);
  // The size is checked before coding, so no code stream is left behind.
  EXPECT_FALSE(tooWide.FrameAt(0)->ItemData->CodeStream);
}

class GifFileTest : public ::testing::Test {
 protected:
  static std::vector<std::uint8_t> Read(const std::filesystem::path& p) {
    // A file that cannot be opened reads as empty, which still fails a comparison with "old" or
    // with a real stream.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Must be declared before dir_, which is initialised from it.
  test_support::TempDir temp_;
  std::filesystem::path dir_ = temp_.path();
};

TEST_F(GifFileTest, SaveToFileWritesTheStream) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  image.SaveToFile(dir_ / "chart.gif");
  EXPECT_EQ(Read(dir_ / "chart.gif"), image.GifBytes());
  // The one entry is the file itself, so no temporary file stayed behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// The file is written in pieces (the bytes around each code stream, and the
// code streams where the coder left them): it must still be the stream.
TEST_F(GifFileTest, SaveToFileWritesTheStreamOfEveryShapeOfImage) {
  struct Shape {
    const char* name;
    int frames;
    bool comment;
    bool loop;
  };
  for (const Shape& shape :
       {Shape{"one frame", 1, false, false}, Shape{"one frame with comment", 1, true, false},
        Shape{"three frames looping", 3, false, true},
        Shape{"two frames, comment, loop, delays", 2, true, true}}) {
    SCOPED_TRACE(shape.name);
    TGIFImage image;
    for (int i = 0; i < shape.frames; ++i) {
      // The frames differ in size and depth: 6 x 5 at 8 bits, 7 x 4 at 4 bits, 8 x 3 at 8 bits.
      // The pieces around each code stream therefore have different lengths. Frame 0 has a delay
      // of 0 and the later ones have 100 and 200 ms.
      auto bitmap = PaletteBitmap(6 + i, 5 - i, i % 2 == 0 ? graphics::pf8bit : graphics::pf4bit);
      image.AppendGraphicFrame(bitmap.get());
      image.FrameAt(i)->DelayMs = static_cast<std::uint16_t>(100 * i);
    }
    if (shape.comment) image.ScreenData->CommentLines.Add("made in a test");
    image.LoopFlag = shape.loop;
    // The same name is used for each shape, so from the second one on the save also replaces a
    // file.
    image.SaveToFile(dir_ / "pieces.gif");
    EXPECT_EQ(Read(dir_ / "pieces.gif"), image.GifBytes());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  }
}

// An 8-bit picture of scattered indices, whose code stream is large enough
// to go to the file in several pieces while it is made.
std::unique_ptr<graphics::TBitmap> ScatteredBitmap(int width, int height) {
  auto bitmap = PaletteBitmap(width, height, graphics::pf8bit);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A fixed start value makes the same picture at each call. The top eight bits are used, as
      // they are the least regular ones.
      state = state * 1664525u + 1013904223u;
      bitmap->SetPixelIndex(x, y, static_cast<std::uint8_t>(state >> 24));
    }
  return bitmap;
}

// How a large picture's image is set up for a save, twice over: once for
// the file and once for the stream it must equal.
struct LargeSave {
  const char* name;
  std::function<std::unique_ptr<graphics::TBitmap>()> picture;
  std::function<void(TGIFImage&)> setUp;
  bool writtenWhileCoded;  // the file has its first bytes before the coder ends
};

const LargeSave kLargeSaves[] = {
    {"8-bit scattered", [] { return ScatteredBitmap(1024, 768); }, [](TGIFImage&) {}, true},
    {"8-bit scattered with a key colour and a comment (written after coding)",
     [] { return ScatteredBitmap(800, 700); },
     [](TGIFImage& image) {
       image.FrameAt(0)->KeyColor = graphics::RGB(255, 0, 0);
       image.FrameAt(0)->DelayMs = 250;
       // A test may run this twice on one image, after an abort. Without the clearing the comment
       // would then be there twice and the file would differ from the expected stream.
       image.ScreenData->CommentLines.Clear();
       image.ScreenData->CommentLines.Add("made in a test");
     },
     false},
    {"8-bit pattern", [] { return PaletteBitmap(1024, 600, graphics::pf8bit); }, [](TGIFImage&) {}, true},
    {"24-bit, reduced", [] { return ColourBitmap(1024, 512, graphics::pf24bit, 200); }, [](TGIFImage&) {},
     true},
};

// Saves through an image of its own, so the expected bytes do not come from codes made by the save
// under test. The cast is needed because Assign takes a pointer to a non-const graphic; the
// picture must come out unchanged, since the callers use it again.
std::vector<std::uint8_t> StreamOf(const LargeSave& save, const graphics::TBitmap& picture) {
  TGIFImage image;
  image.Assign(const_cast<graphics::TBitmap*>(&picture));
  save.setUp(image);
  TMemoryStream out;
  image.SaveToStream(out);
  return out.Vector();
}

TEST_F(GifFileTest, ALargeOnlyFrameWrittenWhileItIsCodedIsTheStream) {
  // Over an old file too, and with temporary files that have a name, as on
  // systems without unnamed ones.
  struct Temporaries {
    explicit Temporaries(bool named) { graphics::detail::UseNamedTemporariesForTesting(named); }
    // Set back in the destructor, so a failure or an exception in the loop does not carry named
    // temporaries into later tests.
    ~Temporaries() { graphics::detail::UseNamedTemporariesForTesting(false); }
    Temporaries(const Temporaries&) = delete;
    Temporaries& operator=(const Temporaries&) = delete;
  };
  for (const bool named : {false, true}) {
    const Temporaries temporaries(named);
    for (const LargeSave& save : kLargeSaves) {
      SCOPED_TRACE(::testing::Message() << save.name << (named ? ", named temporary" : ""));
      const auto picture = save.picture();
      // Only the named pass starts with an old file; the other creates its target fresh.
      if (named) std::ofstream(dir_ / "large.gif", std::ios::binary) << "old";
      const auto expected = StreamOf(save, *picture);
      TGIFImage image;
      image.Assign(picture.get());
      save.setUp(image);
      // Near the coder's end, what lies in the folder besides the old file:
      // a named temporary file shows how much is written already.
      std::uintmax_t besides = 0;
      image.OnProgress = [&](graphics::TGraphic&, graphics::TProgressStage stage, std::uint8_t percent, bool,
                             const graphics::TRect&, const std::string&) {
        // Measures at the first report of 90 percent that finds any bytes. Later reports must not
        // replace the figure.
        if (stage != graphics::psRunning || percent != 90 || besides != 0) return;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
          if (entry.path().filename() != "large.gif") besides += entry.file_size();
      };
      image.SaveToFile(dir_ / "large.gif");
      image.OnProgress = nullptr;
      EXPECT_EQ(Read(dir_ / "large.gif"), expected);
      // An unnamed temporary does not appear in the folder, so its size can only be seen in this
      // pass. A picture written after coding must still show 0 bytes at 90 percent.
      if (named) {
        EXPECT_EQ(besides > 0, save.writtenWhileCoded);
      }
      // Saved again from the codes it keeps.
      image.SaveToFile(dir_ / "again.gif");
      EXPECT_EQ(Read(dir_ / "again.gif"), expected);
      EXPECT_EQ(image.GifBytes(), expected);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
      // Both are removed so that the next round starts with an empty folder and the count of 2
      // holds again.
      std::filesystem::remove(dir_ / "large.gif");
      std::filesystem::remove(dir_ / "again.gif");
    }
  }
}

// Whatever stops a large save on its way, the old file stays, nothing else
// appears, and the image saves the same bytes afterwards.
TEST_F(GifFileTest, ALargeSaveStoppedOnItsWayKeepsTheOldFile) {
  struct Stop {
    const char* name;
    graphics::TProgressStage stage;
    int percent;
    bool abort;  // EAbort, else another error
    bool missingFolder;
  };
  for (const Stop& stop : {Stop{"abort as coding starts", graphics::psStarting, 0, true, false},
                           Stop{"abort half way", graphics::psRunning, 50, true, false},
                           Stop{"an error half way", graphics::psRunning, 50, false, false},
                           Stop{"an error near the end", graphics::psRunning, 99, false, false},
                           Stop{"a folder that is missing", graphics::psStarting, 0, false, true}}) {
    SCOPED_TRACE(stop.name);
    // The chosen pictures take different ways: the first and the last are written while they are
    // coded, the middle one only afterwards. Each must survive each kind of stop.
    for (const LargeSave& save : {kLargeSaves[0], kLargeSaves[1], kLargeSaves[3]}) {
      SCOPED_TRACE(save.name);
      std::ofstream(dir_ / "large.gif", std::ios::binary) << "old";
      const auto picture = save.picture();
      TGIFImage image;
      image.Assign(picture.get());
      save.setUp(image);
      // The folder "missing" is never made. The old file still lies in dir_, so the checks after
      // the failure are the same for all stops.
      const auto target = stop.missingFolder ? dir_ / "missing" / "large.gif" : dir_ / "large.gif";
      if (!stop.missingFolder) {
        image.OnProgress = [&stop](graphics::TGraphic&, graphics::TProgressStage stage, std::uint8_t percent,
                                   bool, const graphics::TRect&, const std::string&) {
          // Stops at the first report at or past the wanted percentage, as the reports need not
          // hit it exactly.
          if (stage != stop.stage || percent < stop.percent) return;
          if (stop.abort) throw graphics::EAbort();
          throw std::runtime_error("disk full");
        };
      }
      if (stop.missingFolder) {
        EXPECT_THROW(image.SaveToFile(target), graphics::EFCreateError);
      } else if (stop.abort) {
        EXPECT_THROW(image.SaveToFile(target), graphics::EAbort);
      } else {
        // The handler's own exception must reach the caller and not be turned into a write error.
        EXPECT_THROW(image.SaveToFile(target), std::runtime_error);
      }
      EXPECT_EQ(Read(dir_ / "large.gif"), Bytes("old"));
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);

      // Without this the save below would be stopped again at the same point.
      image.OnProgress = nullptr;
      if (stop.abort) save.setUp(image);  // an abort resets the frame
      image.SaveToFile(dir_ / "large.gif");
      EXPECT_EQ(Read(dir_ / "large.gif"), StreamOf(save, *picture));
    }
  }
}

// What a progress handler changes while a large save codes its picture is
// in the file: a comment added half way makes the stream "89a" (what comes
// before the code stream changes, and the file is made again from the
// finished codes) or, where it is "89a" already, changes only what comes
// after the code stream.
TEST_F(GifFileTest, ALargeSaveWritesTheImageAsItBecameWhileItWasCoded) {
  for (const int revision : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "revision " << revision);
    // One picture serves both runs, which differ only in the revision and must end alike: version
    // "89a" and the comment in the file.
    const auto picture = ScatteredBitmap(1024, 768);
    TGIFImage image;
    image.Assign(picture.get());
    image.Revision = static_cast<std::uint8_t>(revision);
    image.OnProgress = [&image](graphics::TGraphic&, graphics::TProgressStage stage, std::uint8_t percent,
                                bool, const graphics::TRect&, const std::string&) {
      // The handler is called many times past the half, and the test for an empty list makes it
      // add the comment just once.
      if (stage == graphics::psRunning && percent >= 50 && image.ScreenData->CommentLines.Empty())
        image.ScreenData->CommentLines.Add("added while coded");
    };
    image.SaveToFile(dir_ / "large.gif");
    image.OnProgress = nullptr;
    const auto saved = Read(dir_ / "large.gif");
    // The bytes in memory are made after the save, with the comment already present, so equality
    // shows that the file has the final state and not the one at the start.
    EXPECT_EQ(saved, image.GifBytes());
    const std::string text(saved.begin(), saved.end());
    EXPECT_EQ(text.substr(0, 6), "GIF89a");
    EXPECT_NE(text.find("added while coded"), std::string::npos);
  }
}

// A failed save leaves the image as it found it, even where what comes
// before the code stream depends on the frame's extensions and the comment:
// saved again without them, it writes none of them.
TEST_F(GifFileTest, AFailedLargeSaveWithExtensionsLeavesThemAsTheyWere) {
  const LargeSave& plain = kLargeSaves[0];
  const auto picture = plain.picture();
  TGIFImage image;
  image.Assign(picture.get());
  image.FrameAt(0)->DelayMs = 250;
  image.ScreenData->CommentLines.Add("made in a test");
  image.OnProgress = [](graphics::TGraphic&, graphics::TProgressStage stage, std::uint8_t percent, bool,
                        const graphics::TRect&, const std::string&) {
    if (stage == graphics::psRunning && percent >= 50) throw std::runtime_error("disk full");
  };
  EXPECT_THROW(image.SaveToFile(dir_ / "large.gif"), std::runtime_error);
  // There was no file before, so a failed save must not create one either.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "large.gif"));
  image.OnProgress = nullptr;
  // This failure is no abort and leaves the delay and the comment in place, so both are taken away
  // by hand. If the failed save had kept anything derived from them, the result would differ from
  // that of the plain picture.
  image.FrameAt(0)->DelayMs = 0;
  image.ScreenData->CommentLines.Clear();
  image.SaveToFile(dir_ / "large.gif");
  EXPECT_EQ(Read(dir_ / "large.gif"), StreamOf(plain, *picture));
}

#ifndef _WIN32
// The file may grow only so far: the writer's pieces fail on their way. The
// save says so, the old file stays, and the codes made serve the next save.
TEST_F(GifFileTest, ALargeSaveThatCannotBeWrittenKeepsTheOldFile) {
  std::ofstream(dir_ / "large.gif", std::ios::binary) << "old";
  const LargeSave& save = kLargeSaves[0];
  const auto picture = save.picture();
  TGIFImage image;
  image.Assign(picture.get());
  {
    // 200 * 1024 is 204800 bytes, far less than the codes of 786432 scattered pixels need, so the
    // write fails when part of the file is out. The inner block ends the limit before the folder
    // is checked and the image saved again.
    const telso::testing::FileSizeLimit limit(200 * 1024);
    try {
      image.SaveToFile(dir_ / "large.gif");
      ADD_FAILURE() << "saved";
    } catch (const graphics::EWriteError& e) {
      EXPECT_STREQ(e.what(), "Stream write error");
    }
  }
  EXPECT_EQ(Read(dir_ / "large.gif"), Bytes("old"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  // The same name and the same image now succeed, so neither was spoilt by the failure.
  image.SaveToFile(dir_ / "large.gif");
  EXPECT_EQ(Read(dir_ / "large.gif"), StreamOf(save, *picture));
}
#endif

// An image without frames is refused. The old file is closed before the save, so its content is on
// disk when it is compared.
TEST_F(GifFileTest, AFailedSaveKeepsTheOldFile) {
  {
    std::ofstream old(dir_ / "chart.gif", std::ios::binary);
    old << "old";
  }
  TGIFImage image;
  EXPECT_THROW(image.SaveToFile(dir_ / "chart.gif"), graphics::EInvalidGraphicOperation);
  EXPECT_EQ(Read(dir_ / "chart.gif"), Bytes("old"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(GifFileTest, ReplacingKeepsTheModeAndTouchesNoOtherFile) {
  namespace fs = std::filesystem;
  // Files whose names a fixed temporary name could take stay untouched.
  for (const char* name : {"chart.gif", "chart.gif.tmp-save", "chart.gif.XXXXXX"}) {
    std::ofstream(dir_ / name, std::ios::binary) << "old";
  }
#ifndef _WIN32  // Windows files have no group or other permission bits
  // Owner read and write plus group read is an unusual set. A new file put in place of the old one
  // would normally have other permissions, so the save has to carry them over.
  fs::permissions(dir_ / "chart.gif", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  image.SaveToFile(dir_ / "chart.gif");
  EXPECT_EQ(Read(dir_ / "chart.gif"), image.GifBytes());
#ifndef _WIN32
  EXPECT_EQ(fs::status(dir_ / "chart.gif").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  EXPECT_EQ(Read(dir_ / "chart.gif.tmp-save"), Bytes("old"));
  EXPECT_EQ(Read(dir_ / "chart.gif.XXXXXX"), Bytes("old"));
  // The three files made above and no fourth: the temporary file is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 3);
}

TEST_F(GifFileTest, AMissingFolderCannotBeCreated) {
  auto bitmap = PaletteBitmap(6, 5, graphics::pf8bit);
  TGIFImage image;
  image.Assign(bitmap.get());
  // The folder is missing and is not created by the save. The error has to name the file by its
  // absolute path, even with a space in it.
  const auto path = dir_ / "Results" / "a OC.gif";
  try {
    image.SaveToFile(path);
    FAIL();
  } catch (const graphics::EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + std::filesystem::absolute(path).string());
  }
}

}  // namespace
}  // namespace telso::gif
