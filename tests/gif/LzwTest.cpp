#include "core/gif/Lzw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>

#include "core/gif/GifMessages.h"
#include "core/graphics/Exceptions.h"
#include "gif/GifTestSupport.h"

namespace telso::gif {
namespace {

using graphics::TMemoryStream;
using testing::DecodeImageData;
using testing::Header;
using testing::Hex;
using testing::StoredRows;

// Codes one non-interlaced picture into a new stream and returns all its bytes, from the minimum
// code size to the closing zero block. A throw from the progress handler passes through to the
// caller, and the output is then lost with the local stream.
std::vector<std::uint8_t> Compress(int width, int height, int bits, const std::vector<int>& topDown,
                                   const LzwProgress& progress = {}) {
  TMemoryStream out;
  const auto rows = StoredRows(width, height, bits, topDown);
  LzwCompressRaster(out, Header(width, height, bits), rows, false, progress);
  return out.Vector();
}

// One picture and its exact image data in hex. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct GoldenCase {
  const char* name;
  int width, height, bits;
  std::vector<int> pixels;
  const char* data;
};

class LzwGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LzwGolden, ImageDataIsExact) {
  const GoldenCase& c = GetParam();
  EXPECT_EQ(Compress(c.width, c.height, c.bits, c.pixels), Hex(c.data));
}

// Codes are packed lowest bit first. One 8-bit pixel of index 0 gives the codes 256, 0, 257 at 9
// bits each: 27 bits, so a block of 4 bytes, 00 01 04 04. A 1-bit picture still has minimum code
// size 2, so its clear code is 4, its end code is 5 and its codes start at 3 bits. RowOfFour and
// TwoByTwo expect the same bytes because a string may run on across a row break.
INSTANTIATE_TEST_SUITE_P(
    Vectors, LzwGolden,
    ::testing::Values(GoldenCase{"OnePixel8BitIndex0", 1, 1, 8, {0}, "08 04 00 01 04 04 00"},
                      GoldenCase{"OnePixel1BitIndex0", 1, 1, 1, {0}, "02 02 44 01 00"},
                      GoldenCase{"OnePixel1BitIndex1", 1, 1, 1, {1}, "02 02 4C 01 00"},
                      GoldenCase{"OnePixel4BitIndex5", 1, 1, 4, {5}, "04 02 B0 44 00"},
                      GoldenCase{"RowOfFour", 4, 1, 8, {7, 7, 7, 7}, "08 06 00 0F 08 3C 10 10 00"},
                      GoldenCase{"TwoByTwo", 2, 2, 8, {7, 7, 7, 7}, "08 06 00 0F 08 3C 10 10 00"},
                      GoldenCase{"AlternatingRow", 8, 1, 1, {1, 0, 1, 0, 1, 0, 1, 0}, "02 03 0C 8C 50 00"},
                      GoldenCase{"SevenByEight", 7, 8, 1, std::vector<int>(56, 0),
                                 "02 06 84 8F A9 CB ED 50 00"}),
    [](const auto& param) { return std::string(param.param.name); });

// In a picture of one colour each code adds a string one pixel longer, and a run of n pixels, from
// 2 up, has code 256 + n. Codes 1 to 783 cover 783 * 784 / 2 = 306936 of the 307200 pixels; the
// 264 left over take code 256 + 264 = 520. With the clear and end codes that makes 786.
TEST(Lzw, SingleColour640x480) {
  const auto data = Compress(640, 480, 8, std::vector<int>(640 * 480, 9));
  // 256 codes of 9 bits, 512 of 10 and 18 of 11 make 7622 bits, or 953 bytes. Four length bytes,
  // the minimum code size and the closing zero bring that to 959.
  ASSERT_EQ(data.size(), 959u);
  const auto d = DecodeImageData(data);
  EXPECT_EQ(d.subBlockSizes, (std::vector<int>{255, 255, 255, 188}));
  ASSERT_EQ(d.codes.size(), 786u);
  EXPECT_EQ(d.codes.front(), 256);
  EXPECT_EQ(d.codes[1], 9);
  EXPECT_EQ(d.codes.back(), 257);
  EXPECT_EQ(d.codes[784], 520);   // the remaining 264 pixels
  EXPECT_EQ(d.codes[783], 1039);  // the k-th code after the clear covers k pixels
  EXPECT_EQ(d.widths[255], 9);
  EXPECT_EQ(d.widths[256], 10);  // code 512
  EXPECT_EQ(d.codes[256], 512);
  EXPECT_EQ(d.widths[767], 10);
  EXPECT_EQ(d.widths[768], 11);  // code 1024
  EXPECT_EQ(d.codes[768], 1024);
  EXPECT_EQ(std::count(d.codes.begin(), d.codes.end(), 256), 1);  // no reset
  EXPECT_EQ(d.pixels, std::vector<int>(640 * 480, 9));
}

// Takes the low byte of the raw generator output, which the C++ standard fixes for a given seed; a
// library distribution could give other pixels on another platform.
std::vector<int> RandomPixels(std::size_t count) {
  std::mt19937 generator(20261222);
  std::vector<int> pixels(count);
  for (int& p : pixels) p = static_cast<int>(generator() & 0xFF);
  return pixels;
}

// Index 0 is the opening clear code and 1 to 3837 are ordinary codes. With one new string per code
// from 258 on, those reach 4094. The pixel in hand then goes out alone at index 3838, followed by
// the clear code, both still 12 bits wide; only the code after the clear is back to 9 bits.
TEST(Lzw, RandomPixelsResetAfter3837Codes) {
  const auto pixels = RandomPixels(300 * 41);
  const auto d = DecodeImageData(Compress(300, 41, 8, pixels));
  EXPECT_EQ(d.pixels, pixels);
  // Guards the fixed indices below, which would otherwise read past the end of the vectors.
  ASSERT_GT(d.codes.size(), 3841u);
  EXPECT_EQ(std::count(d.codes.begin(), d.codes.begin() + 3839, 256), 1);
  const std::size_t resetPixel = d.pixelsBeforeCode[3838];
  EXPECT_EQ(d.codes[3838], pixels[resetPixel]);  // the single pixel just read
  EXPECT_EQ(d.widths[3838], 12);
  EXPECT_EQ(d.codes[3839], 256);
  EXPECT_EQ(d.widths[3839], 12);
  EXPECT_EQ(d.widths[3840], 9);
  EXPECT_EQ(d.pixelsBeforeCode[3840], resetPixel + 1);  // the next code starts with the next pixel
}

TEST(Lzw, ResetOnTheVeryLastPixel) {
  const auto longRun = RandomPixels(300 * 41);
  const auto probe = DecodeImageData(Compress(300, 41, 8, longRun));
  // Ends the picture on exactly the pixel that is written alone before the reset. The clear code
  // must still come out, and the end code after it must already use the 9-bit width.
  const std::size_t count = probe.pixelsBeforeCode[3838] + 1;
  const std::vector<int> pixels(longRun.begin(), longRun.begin() + static_cast<std::ptrdiff_t>(count));
  // One row of this length may replace the 300-pixel rows of the probe because row breaks do not
  // affect the codes.
  const auto d = DecodeImageData(Compress(static_cast<int>(count), 1, 8, pixels));
  EXPECT_EQ(d.pixels, pixels);
  ASSERT_EQ(d.codes.size(), 3841u);
  EXPECT_EQ(d.codes[3838], pixels.back());
  EXPECT_EQ(d.codes[3839], 256);
  EXPECT_EQ(d.codes[3840], 257);
  EXPECT_EQ(d.widths[3840], 9);
}

struct Notice {
  graphics::TProgressStage stage;
  int percent;
  std::string message;
  // Lets whole notice lists be compared with EXPECT_EQ.
  friend bool operator==(const Notice&, const Notice&) = default;
};

TEST(Lzw, ProgressNoticesOfASingleRow) {
  std::vector<Notice> notices;
  Compress(3, 1, 8, {1, 2, 3}, [&](graphics::TProgressStage s, std::uint8_t p, const std::string& m) {
    notices.push_back({s, p, m});
  });
  EXPECT_EQ(notices, (std::vector<Notice>{{graphics::psStarting, 0, ""},
                                          {graphics::psRunning, 100, ""},
                                          {graphics::psEnding, 100, ""}}));
}

TEST(Lzw, ProgressRunsByShareOfRows) {
  std::vector<int> percents;
  Compress(2, 3, 8, std::vector<int>(6, 1),
           [&](graphics::TProgressStage s, std::uint8_t p, const std::string&) {
             if (s == graphics::psRunning) percents.push_back(p);
           });
  // The share is cut down to a whole percent, not rounded: two of three rows give 66, not 67.
  EXPECT_EQ(percents, (std::vector<int>{33, 66, 100}));
}

TEST(Lzw, FailureGivesEndingNoticeWithMessageAndPassesOn) {
  std::vector<Notice> notices;
  const auto handler = [&](graphics::TProgressStage s, std::uint8_t p, const std::string& m) {
    notices.push_back({s, p, m});
    // The notice is stored before the throw, so the list holds the start, the one running notice
    // that threw, and the ending. That ending carries the exception's text and 0 percent instead
    // of the share reached.
    if (s == graphics::psRunning) throw graphics::EAbort("cancelled");
  };
  EXPECT_THROW(Compress(2, 2, 8, {1, 2, 3, 4}, handler), graphics::EAbort);
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices.back(), (Notice{graphics::psEnding, 0, "cancelled"}));
}

// What a code sink is told, in order with the progress notices, and what
// the output holds at each notice: the size byte at the start, after each
// row every sub-block completed (whole 255-byte ones; the rest is written at
// the end), and the sink's end before the progress of the end, however the
// coder stops.
struct SinkCase {
  const char* name;
  std::optional<graphics::TProgressStage> throwAt;  // the notice that throws
  std::vector<std::string> expected;
};

class LzwSink : public ::testing::TestWithParam<SinkCase> {};

TEST_P(LzwSink, IsToldInOrderWithTheProgress) {
  const SinkCase& c = GetParam();
  std::vector<std::string> told;
  struct Recorder final : LzwCodeSink {
    explicit Recorder(std::vector<std::string>& out) : told(out) {}
    void Started(const TMemoryStream& output) override { told.push_back("started " + Size(output)); }
    void Completed(const TMemoryStream& output) override { told.push_back("completed " + Size(output)); }
    void Ended() noexcept override { told.push_back("ended"); }
    static std::string Size(const TMemoryStream& output) {
      return output.Size() == 1 ? "1" : (output.Size() % (kSubBlockBytes + 1) == 1 ? "blocks" : "part");
    }
    std::vector<std::string>& told;
  } sink(told);
  const LzwProgress progress = [&](graphics::TProgressStage s, std::uint8_t p, const std::string&) {
    told.push_back("progress " + std::to_string(s) + " " + std::to_string(p));
    if (s == c.throwAt) throw graphics::EAbort("cancelled");
  };
  // Random indices: 600 x 4 pixels make more than one sub-block a row.
  std::mt19937 rng(3);
  std::vector<int> pixels(600 * 4);
  for (int& p : pixels) p = static_cast<int>(rng() % 256);
  TMemoryStream out;
  const auto rows = StoredRows(600, 4, 8, pixels);
  const auto run = [&] { LzwCompressRaster(out, Header(600, 4, 8), rows, false, progress, &sink); };
  if (!c.throwAt) {
    run();
    EXPECT_EQ(out.Vector(), Compress(600, 4, 8, pixels));
  } else {
    EXPECT_THROW(run(), graphics::EAbort);
  }
  EXPECT_EQ(told, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LzwSink,
                         ::testing::Values(SinkCase{"complete",
                                                    std::nullopt,
                                                    {"started 1", "progress 0 0", "completed blocks",
                                                     "progress 1 25", "completed blocks", "progress 1 50",
                                                     "completed blocks", "progress 1 75", "completed blocks",
                                                     "progress 1 100", "ended", "progress 2 100"}},
                                           SinkCase{"stopped as it starts",
                                                    graphics::psStarting,
                                                    {"started 1", "progress 0 0", "ended"}},
                                           SinkCase{"stopped after a row",
                                                    graphics::psRunning,
                                                    {"started 1", "progress 0 0", "completed blocks",
                                                     "progress 1 25", "ended", "progress 2 0"}}),
                         [](const ::testing::TestParamInfo<SinkCase>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// The tables a thread keeps from picture to picture: whatever earlier
// pictures left in them (one cut off by its progress handler, and enough
// others that the two-pixel table passes its periodic clearing), the next
// picture gets the bytes it gets on a thread of its own.
TEST(Lzw, TablesLeftByEarlierPicturesCodeTheNextAsFreshOnes) {
  std::mt19937 rng(5);
  std::vector<int> busy(300 * 200);
  // About five pixels in six are 7, which mixes long runs with random breaks.
  for (int& p : busy) p = rng() % 6 == 0 ? static_cast<int>(rng() % 256) : 7;
  std::vector<int> next(97 * 31);
  for (std::size_t i = 0; i < next.size(); ++i) {
    next[i] = rng() % 3 == 0 ? static_cast<int>(rng() % 40) : static_cast<int>(i / 7 % 5);
  }
  std::vector<std::uint8_t> fresh;
  // A new thread has no tables from earlier pictures, not even from other tests that ran on the
  // main thread. The join must come before fresh is read.
  std::thread([&] { fresh = Compress(97, 31, 8, next); }).join();

  // Throws at the first running notice, so coding stops with the tables partly filled.
  const auto cut = [](graphics::TProgressStage s, std::uint8_t, const std::string&) {
    if (s == graphics::psRunning) throw graphics::EAbort("cancelled");
  };
  EXPECT_THROW(Compress(300, 200, 8, busy, cut), graphics::EAbort);
  EXPECT_EQ(Compress(97, 31, 8, next), fresh);
  // Twenty pictures of 60000 pixels put 1.2 million pixels through the same tables.
  for (int k = 0; k < 20; ++k) Compress(300, 200, 8, busy);
  EXPECT_EQ(Compress(97, 31, 8, next), fresh);
}

// The codes depend on the sequence of pixels alone, not on where its rows
// break: a row far wider than the coder takes at once, with runs, strings
// and a reset across every place it could be cut, codes as the same pixels
// in narrow rows.
TEST(Lzw, AWideRowCodesAsTheSamePixelsInNarrowRows) {
  // Must be a multiple of kNarrow, so that both shapes hold the same pixels: 98400 / 120 = 820
  // rows.
  constexpr int kWide = 98400;
  constexpr int kNarrow = 120;
  std::mt19937 rng(17);
  for (const int bits : {8, 4, 1}) {
    SCOPED_TRACE(bits);
    std::vector<int> pixels;
    while (pixels.size() < kWide) {
      const auto value = static_cast<int>(rng() % (1u << bits));
      switch (rng() % 4) {
        case 0: pixels.insert(pixels.end(), 1 + rng() % 3000, value); break;  // a run
        case 1:
        case 2:
          for (int k = 0; k < 400; ++k) pixels.push_back(static_cast<int>(rng() % (1u << bits)));
          break;
        default:
          // A ramp that repeats every 7 pixels and wraps at the depth's colour count, so longer
          // and longer strings match.
          for (int k = 0; k < 600; ++k) pixels.push_back((value + k % 7) % (1 << bits));  // repeated strings
      }
    }
    // The last piece may overshoot, by up to 2999 pixels for a run; the excess is cut off to fit
    // the width.
    pixels.resize(kWide);
    const auto wide = Compress(kWide, 1, bits, pixels);
    EXPECT_EQ(wide, Compress(kNarrow, kWide / kNarrow, bits, pixels));
    EXPECT_EQ(DecodeImageData(wide).pixels, pixels);
  }
}

// A save writes the code stream to its file while it is made, from room of
// LzwLargestOutput bytes reserved ahead: the stream must never outgrow it,
// or its bytes would move under the writer. Pictures with the most codes per
// pixel, at each depth and around the resets.
TEST(Lzw, NoPictureOutgrowsTheLargestOutput) {
  struct Case {
    const char* name;
    int width, height, bits;
    std::vector<int> pixels;
    bool worst = false;  // a code at every pixel
  };
  std::mt19937 rng(9);
  const auto random = [&rng](std::size_t count, int bits) {
    std::vector<int> pixels(count);
    for (int& p : pixels) p = static_cast<int>(rng() % (1u << bits));
    return pixels;
  };
  // Every pair of indices once (a de Bruijn sequence): no string is ever
  // found in the dictionary, so every pixel ends one.
  std::vector<int> everyPair;
  for (int first = 0; first < 256; ++first) {
    everyPair.push_back(first);
    for (int second = first + 1; second < 256; ++second) {
      everyPair.push_back(first);
      everyPair.push_back(second);
    }
  }
  std::vector<int> alternating(64 * 64);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = static_cast<int>(i % 2);
  const std::vector<Case> cases = {
      {"1 x 1", 1, 1, 8, {3}},
      {"1 x 1, 1-bit", 1, 1, 1, {1}},
      {"random 8-bit, many resets", 640, 480, 8, random(640 * 480, 8)},
      {"random 8-bit, up to a reset", 3838, 1, 8, random(3838, 8)},
      {"random 4-bit", 333, 211, 4, random(333 * 211, 4)},
      {"random 1-bit", 517, 301, 1, random(517 * 301, 1)},
      {"alternating 1-bit", 64, 64, 1, alternating},
      {"every pair once, 8-bit", 256, 256, 8, everyPair, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t largest = LzwLargestOutput(static_cast<std::size_t>(c.width) * c.height);
    TMemoryStream out;
    out.Reserve(largest);
    const std::uint8_t* const room = out.Memory();
    const auto rows = StoredRows(c.width, c.height, c.bits, c.pixels);
    LzwCompressRaster(out, Header(c.width, c.height, c.bits), rows, false, {});
    EXPECT_LE(out.Size(), largest);
    EXPECT_EQ(out.Memory(), room);
    const auto decoded = DecodeImageData(out.Vector());
    EXPECT_EQ(decoded.pixels, c.pixels);
    if (c.worst) {
      // A code for every pixel besides the clear and end codes.
      EXPECT_GT(decoded.codes.size(), c.pixels.size() + 2);
    }
  }
}

// The first four cases offer all 64 bytes, so depth or dimensions alone must cause the refusal.
// The last two are short: four rows of 5 bytes fill only 20, but rows are counted padded to 8
// bytes, so 32 are needed and 31 is one too few; 64 pixels of 1 bit also take 8 bytes a row, and
// 15 is less than 32.
TEST(Lzw, RefusesWhatIsNotA1To8BitPictureOrIsShort) {
  TMemoryStream out;
  const std::vector<std::uint8_t> rows(64, 0);
  const std::vector<std::tuple<int, int, int, std::size_t>> cases = {
      {1, 1, 24, 64}, {0, 1, 8, 64}, {1, 0, 8, 64}, {1, -2, 8, 64}, {5, 4, 8, 31}, {64, 4, 1, 15}};
  for (const auto& [w, h, bits, size] : cases) {
    try {
      LzwCompressRaster(out, Header(w, h, bits), std::span(rows).first(size), false, {});
      ADD_FAILURE() << w << "x" << h << "x" << bits;
    } catch (const graphics::EInvalidGraphicOperation& e) {
      EXPECT_STREQ(e.what(), kEncodingErrorMessage);
    }
  }
}

// The passes take rows 0, 8, 16 and on, then 4, 12, then 2, 6, 10, then the odd rows. A pass that
// starts below the picture is skipped: with height 3 there is no row 4, so row 2 follows row 0.
TEST(Lzw, InterlacedRowOrder) {
  const std::vector<std::pair<int, std::vector<int>>> cases = {
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {4, {0, 2, 1, 3}},
      {5, {0, 4, 2, 1, 3}},
      {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
      {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}}};
  for (const auto& [height, expected] : cases) {
    std::vector<int> order;
    // Starts at 0 for each height and is kept across the calls; the walk ends when the returned
    // row is no longer below the height.
    int pass = 0;
    for (int row = 0; row < height; row = NextInterlacedRow(row, height, pass)) order.push_back(row);
    EXPECT_EQ(order, expected) << "height " << height;
  }
}

TEST(Lzw, InterlacedCompressionTakesRowsInThatOrder) {
  // Rows 0, 2, 1 of a 1 x 3 picture: the codes carry the pixels in interlaced order.
  TMemoryStream out;
  // Each row holds a different index, so the decoded pixels show the row order directly.
  const auto rows = StoredRows(1, 3, 8, {10, 11, 12});
  LzwCompressRaster(out, Header(1, 3, 8), rows, true, {});
  EXPECT_EQ(DecodeImageData(out.Vector()).pixels, (std::vector<int>{10, 12, 11}));
}

}  // namespace
}  // namespace telso::gif
