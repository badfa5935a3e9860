// The reduction methods on raw 24-bit pixel areas.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ReductionTestSupport.h"
#include "core/gif/ReductionMethods.h"

namespace telso::gif::test {
namespace {

using graphics::RgbQuad;

// A 6 x 5 picture of eight colours, rows in storage order. Counts: F 8; B, C 4;
// A, D, E, H 3; G 2. First met: A B C D F E H G.
const std::vector<std::string> kLetterRows = {"ABACDD", "FFFFFF", "BBEACC", "EEHHFB", "DGGCHF"};
// The colours are far enough apart to be told from one another by eye, and at() throws on a letter
// that is not listed here.
const std::map<char, Rgb> kLetterColours = {
    {'A', {200, 10, 30}},   {'B', {10, 200, 30}}, {'C', {30, 10, 200}}, {'D', {1, 2, 3}},
    {'E', {255, 255, 255}}, {'F', {0, 0, 0}},     {'G', {128, 64, 32}}, {'H', {17, 34, 51}}};

Rgb LetterAt(int x, int y) {
  return kLetterColours.at(kLetterRows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
}

TEST(FrequentColours, FewColoursKeptByCountThenFirstMet) {
  PixelArea area(6, 5, LetterAt);
  Table table{};
  // The indices are written over the 24-bit rows in the same buffer, so IndexAt means something
  // only after this call.
  const detail::ChannelMasks masks = detail::ReduceFrequentColours(6, 5, area.Pixels(), table, 256);
  EXPECT_EQ(masks.red, 0xFF);
  EXPECT_EQ(masks.green, 0xFF);
  EXPECT_EQ(masks.blue, 0xFF);

  // Sorted by falling count, equal counts by first appearance: B and C both have 4 pixels and B is
  // met first, so B takes entry 1 and C entry 2.
  const std::string order = "FBCADEHG";
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(RgbOf(table[i]), kLetterColours.at(order[i])) << "entry " << i;
    EXPECT_EQ(table[i].reserved, 0);
  }
  // Entries without a colour are mid grey with reserved 0; the fixed palettes further down fill
  // theirs with reserved 128 instead.
  for (std::size_t i = order.size(); i < 256; ++i) EXPECT_EQ(table[i], (RgbQuad{128, 128, 128, 0})) << i;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const char letter = kLetterRows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // The position of a letter in the order string is its table index, so a C pixel must hold 2.
      EXPECT_EQ(static_cast<std::size_t>(area.IndexAt(x, y)), order.find(letter)) << x << "," << y;
    }
  }
}

// 256 colours twice each, then 44 colours once, each beside kept colour j:
// even ones midway between j and j + 1 in red (the lower index wins), odd ones
// just off j.
Rgb Kept(int i) {
  // Splits i into three bits of red, three of green and two of blue. For i = 77 that is 5, 1 and
  // 1, giving (180, 36, 80). The largest values are 252, 252 and 240, so nothing wraps.
  return Rgb{static_cast<std::uint8_t>((i & 7) * 36), static_cast<std::uint8_t>(((i >> 3) & 7) * 36),
             static_cast<std::uint8_t>((i >> 6) * 80)};
}
// Skips every index whose low three bits are 7, so that j + 1 is always the next red step of the
// same green and blue. e = 6 gives 6, e = 7 gives 8, and the last, e = 43, gives 49.
int ExtraBase(int e) { return e % 7 + 8 * (e / 7); }
Rgb Extra(int e) {
  Rgb c = Kept(ExtraBase(e));
  // Red steps are 36 apart, so + 18 is an exact tie. e = 8 has base 9, colour (36, 36, 0), and
  // becomes (54, 36, 0), 18 away from both entry 9 and entry 10; the test expects 9.
  if (e % 2 == 0) {
    c.r = static_cast<std::uint8_t>(c.r + 18);
  } else {
    c.r = static_cast<std::uint8_t>(c.r + 5);
    c.g = static_cast<std::uint8_t>(c.g + 3);
    c.b = static_cast<std::uint8_t>(c.b + 1);
  }
  return c;
}

TEST(FrequentColours, ThreeHundredColoursKeepTheFrequentAndMapTheRestToTheNearest) {
  constexpr int kWidth = 139;  // 139 x 4 = 512 + 44 pixels
  // Each kept colour fills two neighbouring pixels in rising i, so with equal counts the first-met
  // rule puts colour i at entry i. The extras have one pixel each and rank behind all of them.
  auto colourOf = [](int p) { return p < 512 ? Kept(p / 2) : Extra(p - 512); };
  PixelArea area(kWidth, 4, [&](int x, int y) { return colourOf(y * kWidth + x); });
  Table table{};
  detail::ReduceFrequentColours(kWidth, 4, area.Pixels(), table, 256);

  for (int i = 0; i < 256; ++i) EXPECT_EQ(RgbOf(table[static_cast<std::size_t>(i)]), Kept(i)) << i;
  for (int p = 0; p < kWidth * 4; ++p) {
    const int expected = p < 512 ? p / 2 : ExtraBase(p - 512);
    EXPECT_EQ(area.IndexAt(p % kWidth, p / kWidth), expected) << "pixel " << p;
  }
}

// 45 x 46 pixels: `distinct` colours differing in blue and green (blue takes
// the low bits), then white in the remaining pixels, the most frequent.
PixelArea ManyColours(int distinct) {
  // The area has 2070 pixels, so 2048 distinct colours leave 22 white ones and 2049 leave 21. The
  // others occur once each, which puts white at entry 0.
  return PixelArea(45, 46, [distinct](int x, int y) {
    const int k = y * 45 + x;
    if (k >= distinct) return Rgb{255, 255, 255};
    return Rgb{0, static_cast<std::uint8_t>(k >> 8), static_cast<std::uint8_t>(k & 0xFF)};
  });
}

TEST(FrequentColours, ExactlyTheEntryLimitIsCountedInOnePass) {
  PixelArea area = ManyColours(2048);  // and white: 2049 colours
  Table table{};
  const detail::ChannelMasks masks = detail::ReduceFrequentColours(45, 46, area.Pixels(), table, 256);
  EXPECT_EQ(masks.blue, 0xFF);
  EXPECT_EQ(masks.red, 0xFF);
  EXPECT_EQ(masks.green, 0xFF);
  EXPECT_EQ(table[0], (RgbQuad{255, 255, 255, 0}));
  // These differ only in the lowest blue bit. Both are among the first colours met, so each has an
  // entry of its own while the mask is still 0xFF.
  EXPECT_NE(area.IndexAt(0, 0), area.IndexAt(1, 0));
}

TEST(FrequentColours, OneColourPastTheLimitDropsTheLowBlueBit) {
  PixelArea area = ManyColours(2049);  // and white: 2050 colours
  Table table{};
  const detail::ChannelMasks masks = detail::ReduceFrequentColours(45, 46, area.Pixels(), table, 256);
  EXPECT_EQ(masks.blue, 0xFE);
  EXPECT_EQ(masks.red, 0xFF);
  EXPECT_EQ(masks.green, 0xFF);
  // The table holds the masked colour, so even white loses its low blue bit and reads 254.
  EXPECT_EQ(table[0], (RgbQuad{254, 255, 255, 0}));
  EXPECT_EQ(area.IndexAt(44, 45), 0);  // a white pixel
  // Blue 0 and 1 have merged; blue 2 has not.
  EXPECT_EQ(area.IndexAt(0, 0), area.IndexAt(1, 0));
  EXPECT_NE(area.IndexAt(1, 0), area.IndexAt(2, 0));
}

TEST(FrequentColours, MasksCoarsenBlueRedGreenInTurn) {
  // 4096 colours set apart by red and green alone, whose two low bits never
  // tell colours apart: the turns blue, red, green, blue, red, green, blue
  // merge nothing, and the eighth, red again, halves them to 2048.
  PixelArea area(64, 64, [](int x, int y) {
    // Blue is tied to x ^ y so that it cannot keep apart two pixels that red has merged. In row 7,
    // x = 0 and x = 1 have blue 31 and 27, and both become 24 under 0xF8.
    return Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4 + 1),
               static_cast<std::uint8_t>((x ^ y) * 4 + 3)};
  });
  Table table{};
  const detail::ChannelMasks masks = detail::ReduceFrequentColours(64, 64, area.Pixels(), table, 256);
  EXPECT_EQ(masks.red, 0xF8);
  EXPECT_EQ(masks.green, 0xFC);
  EXPECT_EQ(masks.blue, 0xF8);
  // Pixels 0 and 1 of a row now share a colour; the table holds masked colours.
  EXPECT_EQ(area.IndexAt(0, 7), area.IndexAt(1, 7));
  // The 2048 merged colours have two pixels each, so the first met are kept. A row brings 32 of
  // them, so rows 0 to 7 fill the 256 entries, and in row 7 every colour still has its own.
  EXPECT_NE(area.IndexAt(1, 7), area.IndexAt(2, 7));
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(table[i].red & 0x07, 0) << i;
    EXPECT_EQ(table[i].green & 0x03, 0) << i;
    EXPECT_EQ(table[i].blue & 0x07, 0) << i;
  }
}

struct GreyCase {
  Rgb colour;
  int grey;
};

class GreyLevels : public ::testing::TestWithParam<GreyCase> {};

// The three primaries give 76, 149 and 28, which add up to 253, yet white must give 255. The
// weighted channels therefore have to be summed before the fraction is dropped.
TEST_P(GreyLevels, UseTheFixedPointLuma) {
  PixelArea area(1, 1, [](int, int) { return GetParam().colour; });
  Table table{};
  detail::ReduceGreyLevels(1, 1, area.Pixels(), table);
  // Entry i of the table is grey i, as the loop below checks, so the index is the grey level
  // itself.
  EXPECT_EQ(area.IndexAt(0, 0), GetParam().grey);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    EXPECT_EQ(table[static_cast<std::size_t>(i)], (RgbQuad{v, v, v, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Primaries, GreyLevels,
                         ::testing::Values(GreyCase{{255, 0, 0}, 76}, GreyCase{{0, 255, 0}, 149},
                                           GreyCase{{0, 0, 255}, 28}, GreyCase{{255, 255, 255}, 255},
                                           GreyCase{{0, 0, 0}, 0}, GreyCase{{10, 20, 200}, 37}));

// --- box split ---------------------------------------------------------------

std::uint16_t Cell(int red, int green, int blue) {
  // Packs three nibbles, each 0 to 15, into twelve bits with red on top: Cell(1, 2, 0) is 256 + 32
  // = 288.
  return static_cast<std::uint16_t>(256 * red + 16 * green + blue);
}

// The order of equal keys is part of the contract: it decides which cells fall on which side of a
// box split, and SplitsByHalfThePixelsAndTheWidestExtent relies on it.
TEST(BoxSplitSort, FewItemsPutEachItemBeforeEarlierEqualKeys) {
  // Red nibbles 1, 1, 0; the green nibble tells the items apart.
  std::vector<std::uint16_t> cells = {Cell(1, 1, 0), Cell(1, 2, 0), Cell(0, 3, 0)};
  detail::SortCellsByChannel(cells, detail::bcRed);
  EXPECT_EQ(cells, (std::vector<std::uint16_t>{Cell(0, 3, 0), Cell(1, 2, 0), Cell(1, 1, 0)}));
}

TEST(BoxSplitSort, EightItemsPartitionAroundTheMiddleItem) {
  // Blue nibbles 2 1 2 0 1 2 1 0, items a..h told apart by green 1..8.
  const int keys[8] = {2, 1, 2, 0, 1, 2, 1, 0};
  std::vector<std::uint16_t> cells;
  for (int i = 0; i < 8; ++i) cells.push_back(Cell(0, i + 1, keys[i]));
  detail::SortCellsByChannel(cells, detail::bcBlue);
  // Worked by hand: d h e g b a f c.
  const int order[8] = {3, 7, 4, 6, 1, 0, 5, 2};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(cells[static_cast<std::size_t>(i)], Cell(0, order[i] + 1, keys[order[i]])) << i;
}

TEST(BoxSplitSort, ManyItemsEndInKeyOrder) {
  std::vector<std::uint16_t> cells;
  // The unsigned product wraps by definition and scatters the values; the mask keeps them valid
  // twelve-bit cells. The sequence is the same on every run.
  for (int i = 0; i < 300; ++i) cells.push_back(static_cast<std::uint16_t>((i * 2654435761u >> 7) & 0xFFF));
  std::multiset<std::uint16_t> before(cells.begin(), cells.end());
  detail::SortCellsByChannel(cells, detail::bcGreen);
  for (std::size_t i = 1; i < cells.size(); ++i)
    EXPECT_LE((cells[i - 1] >> 4) & 15, (cells[i] >> 4) & 15) << i;
  // Multisets ignore order but count duplicates, so this catches a cell that the sort lost or
  // wrote twice. The order among equal green nibbles is left open.
  EXPECT_EQ(std::multiset<std::uint16_t>(cells.begin(), cells.end()), before);
}

TEST(BoxSplit, SplitsByHalfThePixelsAndTheWidestExtent) {
  // 6 x 5: black 10 pixels, red 128 5 pixels, red 255 15 pixels.
  PixelArea area(6, 5, [](int x, int y) {
    // Even p below 20 makes 10 black pixels, odd p below 10 makes 5 of red 128, and the other 15
    // are red 255. The totals put the split exactly at half of 30.
    const int p = y * 6 + x;
    if (p % 2 == 0 && p < 20) return Rgb{0, 0, 0};
    if (p % 2 == 1 && p < 10) return Rgb{128, 0, 0};
    return Rgb{255, 0, 0};
  });
  Table table{};
  const int boxes = detail::ReduceBoxSplit(6, 5, area.Pixels(), table, 256);
  // First split on red: black and red 128 (10 + 5 <= 15) stay, red 255 goes to
  // box 1. Then box 0 splits on green, where both cells share nibble 0 and the
  // sort puts red 128 first: it keeps box 0, black goes to box 2.
  ASSERT_EQ(boxes, 3);
  // Quads are listed blue, green, red, reserved. A channel becomes 16 times its nibble plus 15:
  // red 128 has nibble 8 and gives 143, and a channel of 0 gives 15.
  EXPECT_EQ(table[0], (RgbQuad{15, 15, 143, 0}));
  EXPECT_EQ(table[1], (RgbQuad{15, 15, 255, 0}));
  // By that formula black would be (15, 15, 15), but a box whose channels are all at most 16
  // becomes pure black.
  EXPECT_EQ(table[2], (RgbQuad{0, 0, 0, 0}));
  for (std::size_t i = 3; i < 256; ++i) EXPECT_EQ(table[i], RgbQuad{}) << i;
  for (int p = 0; p < 30; ++p) {
    const int expected = (p % 2 == 0 && p < 20) ? 2 : (p % 2 == 1 && p < 10) ? 0 : 1;
    EXPECT_EQ(area.IndexAt(p % 6, p / 6), expected) << p;
  }
  // Padding of the output rows is zero.
  EXPECT_EQ(area.IndexAt(6, 0), 0);
  // Output rows of 6 pixels take 8 bytes, so this is byte 39. It held the 0xEE filler of the
  // second 20-byte input row, and reads 0 only if the padding is really written.
  EXPECT_EQ(area.IndexAt(7, 4), 0);
}

TEST(BoxSplit, FewerCellsThanBoxesGiveOneBoxPerCell) {
  // 30 pixels in 30 different cells.
  auto colourAt = [](int x, int y) {
    // The red nibbles are 0, 3, 6, 9, 12, 15 and the green ones 0, 4, 7, 11, 15, so each pair (x,
    // y) lands in a cell of its own whatever blue does.
    return Rgb{static_cast<std::uint8_t>(x * 48 + 3), static_cast<std::uint8_t>(y * 60 + 7),
               static_cast<std::uint8_t>((x + y) % 4 * 80)};
  };
  PixelArea area(6, 5, colourAt);
  Table table{};
  EXPECT_EQ(detail::ReduceBoxSplit(6, 5, area.Pixels(), table, 256), 30);
  std::set<int> used;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const Rgb c = colourAt(x, y);
      // With one cell per box the box colour depends on that cell alone: red 51 has nibble 3 and
      // gives 63.
      const auto mean = [](std::uint8_t v) { return static_cast<std::uint8_t>((v >> 4) * 16 + 15); };
      Rgb expected{mean(c.r), mean(c.g), mean(c.b)};
      // Applies to pixel (0, 0) only, whose three channels would each come out as 15.
      if (expected.r <= 16 && expected.g <= 16 && expected.b <= 16) expected = Rgb{};
      EXPECT_EQ(RgbOf(table[area.IndexAt(x, y)]), expected) << x << "," << y;
      used.insert(area.IndexAt(x, y));
    }
  }
  EXPECT_EQ(used.size(), 30u);
}

TEST(BoxSplit, ManyCellsStopAtTheBoxesWanted) {
  PixelArea area(64, 64, [](int x, int y) {
    const int n = y * 64 + x;  // every cell once
    return Rgb{static_cast<std::uint8_t>((n >> 8) * 16), static_cast<std::uint8_t>(((n >> 4) & 15) * 16),
               static_cast<std::uint8_t>((n & 15) * 16)};
  });
  Table table{};
  // There are 4096 cells for 256 boxes, so splitting has to end at the limit; the set below shows
  // that no box is left without pixels.
  EXPECT_EQ(detail::ReduceBoxSplit(64, 64, area.Pixels(), table, 256), 256);
  std::set<int> used;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) used.insert(area.IndexAt(x, y));
  EXPECT_EQ(used.size(), 256u);
}

// --- fixed palettes ------------------------------------------------------------

struct LevelCase {
  int list;  // 4, 6, 7 or 8 levels
  int value;
  int level;
};

class NearestLevel : public ::testing::TestWithParam<LevelCase> {};

// The cases sit on both sides of a boundary. With six levels, 25 is 25 away from 0 and 26 away
// from 51, so it stays at level 0, and 26 moves to level 1. With four, 42 is nearer to 0 and 43
// nearer to 85.
TEST_P(NearestLevel, LowerLevelWinsATie) {
  const detail::LevelTables& t = detail::Levels();
  const LevelCase c = GetParam();
  const auto v = static_cast<std::size_t>(c.value);
  // A list value other than 4, 6 or 7 reads the eight-level table.
  const int got = c.list == 4   ? t.level4[v]
                  : c.list == 6 ? t.level6[v]
                  : c.list == 7 ? t.level7[v]
                                : t.level8[v];
  EXPECT_EQ(got, c.level);
}

INSTANTIATE_TEST_SUITE_P(BoundariesAndTies, NearestLevel,
                         ::testing::Values(LevelCase{6, 25, 0}, LevelCase{6, 26, 1}, LevelCase{6, 255, 5},
                                           LevelCase{6, 229, 4}, LevelCase{6, 230, 5}, LevelCase{7, 64, 1},
                                           LevelCase{7, 65, 2}, LevelCase{7, 149, 3}, LevelCase{7, 234, 5},
                                           LevelCase{8, 18, 0}, LevelCase{8, 19, 1}, LevelCase{8, 91, 2},
                                           LevelCase{8, 164, 4}, LevelCase{8, 237, 6}, LevelCase{4, 42, 0},
                                           LevelCase{4, 43, 1}, LevelCase{4, 213, 3}));

TEST(FixedPalettes, TablesAndTails) {
  PixelArea area(1, 1, [](int, int) { return Rgb{}; });
  Table six{};
  detail::ReduceFixed6x6x6(1, 1, area.Pixels(), six);
  EXPECT_EQ(six[0], (RgbQuad{0, 0, 0, 0}));
  // The index is 36 * red + 6 * green + blue in levels. Red level 1 is 51, green 2 is 102 and blue
  // 3 is 153, listed blue first in the quad.
  EXPECT_EQ(six[36 * 1 + 6 * 2 + 3], (RgbQuad{153, 102, 51, 0}));
  EXPECT_EQ(six[215], (RgbQuad{255, 255, 255, 0}));
  // 6 * 6 * 6 = 216 colours leave 40 entries over, filled with 128 in all four bytes, reserved
  // included.
  for (std::size_t i = 216; i < 256; ++i) EXPECT_EQ(six[i], (RgbQuad{128, 128, 128, 128})) << i;

  Table seven{};
  detail::ReduceFixed7x8x4(1, 1, area.Pixels(), seven);
  // Here the index is 32 * red + 4 * green + blue, with seven, eight and four levels: red 3 is
  // 128, green 5 is 182, blue 1 is 85. The 224 colours end at entry 223.
  EXPECT_EQ(seven[32 * 3 + 4 * 5 + 1], (RgbQuad{85, 182, 128, 0}));
  EXPECT_EQ(seven[223], (RgbQuad{255, 255, 255, 0}));
  for (std::size_t i = 224; i < 256; ++i) EXPECT_EQ(seven[i], (RgbQuad{128, 128, 128, 128})) << i;
}

struct FixedCase {
  Rgb colour;
  int index6x6x6;
  int index7x8x4;
};

class FixedPixels : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedPixels, MapThroughTheLevels) {
  const FixedCase c = GetParam();
  PixelArea six(1, 1, [&](int, int) { return c.colour; });
  // Copied before the first reduction, which overwrites its pixels with indices; the second method
  // needs the original colour.
  PixelArea seven = six;
  Table table{};
  detail::ReduceFixed6x6x6(1, 1, six.Pixels(), table);
  EXPECT_EQ(six.IndexAt(0, 0), c.index6x6x6);
  detail::ReduceFixed7x8x4(1, 1, seven.Pixels(), table);
  EXPECT_EQ(seven.IndexAt(0, 0), c.index7x8x4);
}

// (25, 26, 0) shows how the lists differ: with six levels red is 0 and green 1, giving 6, while
// with seven and eight both are 1, giving 32 + 4 = 36.
INSTANTIATE_TEST_SUITE_P(Colours, FixedPixels,
                         ::testing::Values(FixedCase{{255, 255, 255}, 215, 223}, FixedCase{{0, 0, 0}, 0, 0},
                                           FixedCase{{25, 26, 0}, 6, 36}, FixedCase{{64, 18, 0}, 36, 32},
                                           FixedCase{{149, 91, 43}, 108 + 12 + 1, 32 * 3 + 4 * 2 + 1},
                                           FixedCase{{0, 237, 255}, 6 * 5 + 5, 4 * 6 + 3}));

// --- channel pattern -----------------------------------------------------------

TEST(ChannelPattern, KeepsOneChannelByPositionOverStoredRows) {
  auto colourAt = [](int x, int y) {
    // No channel wraps in this 6 x 5 area, and the values change with position, so an index taken
    // from a neighbouring pixel would be noticed.
    return Rgb{static_cast<std::uint8_t>(40 * x + y), static_cast<std::uint8_t>(200 - 30 * x + y),
               static_cast<std::uint8_t>(7 + 50 * y)};
  };
  PixelArea area(6, 5, colourAt);
  Table table{};
  detail::ReduceChannelPattern(6, 5, area.Pixels(), table);
  // The first stored row: red, green, blue; the next begins with green.
  EXPECT_EQ(area.IndexAt(0, 0), colourAt(0, 0).r >> 2);
  // The kept channel follows (x + y) % 3: 0 is red, 1 green, 2 blue. The index is the block start,
  // 0, 64 or 128, plus the value without its two low bits. Here green is 170, so 64 + 42 = 106.
  EXPECT_EQ(area.IndexAt(1, 0), 64 + (colourAt(1, 0).g >> 2));
  EXPECT_EQ(area.IndexAt(2, 0), 128 + (colourAt(2, 0).b >> 2));
  EXPECT_EQ(area.IndexAt(3, 0), colourAt(3, 0).r >> 2);
  EXPECT_EQ(area.IndexAt(0, 1), 64 + (colourAt(0, 1).g >> 2));
  EXPECT_EQ(area.IndexAt(1, 1), 128 + (colourAt(1, 1).b >> 2));
  EXPECT_EQ(area.IndexAt(2, 1), colourAt(2, 1).r >> 2);
  EXPECT_EQ(area.IndexAt(0, 2), 128 + (colourAt(0, 2).b >> 2));

  // Level k stands for 4 * k, so the brightest entry is 252 and green 170 comes back as 168. Three
  // channels use 192 entries, and the last 64 stay empty.
  for (std::size_t k = 0; k < 64; ++k) {
    const auto level = static_cast<std::uint8_t>(4 * k);
    EXPECT_EQ(table[k], (RgbQuad{0, 0, level, 0}));
    EXPECT_EQ(table[64 + k], (RgbQuad{0, level, 0, 0}));
    EXPECT_EQ(table[128 + k], (RgbQuad{level, 0, 0, 0}));
    EXPECT_EQ(table[192 + k], RgbQuad{});
  }
}

}  // namespace
}  // namespace telso::gif::test
