/*
 * Checks the conversion between Windows-1251 and UTF-8, for whole strings and for single
 * characters. A round trip over the bytes 1 to 255 shows that nothing is lost, and a table of
 * known pairs then pins the values themselves, since two matching mistakes would survive a round
 * trip. The remaining tests cover what cannot be converted: characters outside the code page and
 * broken UTF-8, both of which become a replacement character.
 */
#include "core/text/Cp1251.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace telso::text {
namespace {

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp1251ToUtf8(all);
  // A byte whose character had no way back would turn into '#' and break the equality.
  EXPECT_EQ(Utf8ToCp1251(utf8, '#'), all);
  // The same trip one byte at a time, so that a failure names the byte.
  for (int b = 1; b <= 0xFF; ++b) {
    const char32_t cp = Cp1251ToCodePoint(static_cast<unsigned char>(b));
    EXPECT_EQ(CodePointToCp1251(cp), b) << "byte " << b;
  }
}

struct KnownByte {
  unsigned char byte;
  char32_t codePoint;
  const char* utf8;
};

void PrintTo(const KnownByte& k, std::ostream* os) { *os << "byte " << static_cast<int>(k.byte); }

class Cp1251Known : public ::testing::TestWithParam<KnownByte> {};

TEST_P(Cp1251Known, MapsBothWays) {
  const KnownByte& k = GetParam();
  EXPECT_EQ(Cp1251ToCodePoint(k.byte), k.codePoint);
  EXPECT_EQ(CodePointToCp1251(k.codePoint), k.byte);
  EXPECT_EQ(Cp1251ToUtf8(std::string(1, static_cast<char>(k.byte))), k.utf8);
}

// 0x98 is unassigned in Windows-1251. It maps to U+0098, which keeps the round trip complete.
INSTANTIATE_TEST_SUITE_P(Table, Cp1251Known,
                         ::testing::Values(KnownByte{0x41, U'A', "A"}, KnownByte{0x7F, 0x7F, "\x7F"},
                                           KnownByte{0x80, U'Ђ', "Ђ"}, KnownByte{0x88, U'€', "€"},
                                           KnownByte{0x98, 0x98, "\xC2\x98"},
                                           KnownByte{0xA0, 0xA0, "\xC2\xA0"}, KnownByte{0xA8, U'Ё', "Ё"},
                                           KnownByte{0xB8, U'ё', "ё"}, KnownByte{0xB9, U'№', "№"},
                                           KnownByte{0xC0, U'А', "А"}, KnownByte{0xDF, U'Я', "Я"},
                                           KnownByte{0xE0, U'а', "а"}, KnownByte{0xFF, U'я', "я"}));

TEST(Cp1251, RussianTextConvertsToKnownBytes) {
  EXPECT_EQ(Utf8ToCp1251("Ответ: 12"), "\xCE\xF2\xE2\xE5\xF2: 12");
  EXPECT_EQ(Cp1251ToUtf8("\xCA\xEB\xFE\xF7\xE8"), "Ключи");
}

TEST(Cp1251, UnrepresentableCodePointsGetTheReplacement) {
  // -1 lies outside the byte range, so it cannot be mistaken for a converted character.
  EXPECT_EQ(CodePointToCp1251(U'ß'), -1);
  EXPECT_EQ(CodePointToCp1251(0x1F600), -1);
  // The literal is split because a hex escape takes in every hex digit after it, and the "b" would
  // become part of \x9F.
  EXPECT_EQ(Utf8ToCp1251("a\xC3\x9F"
                         "b"),
            "a?b");                                       // ß
  EXPECT_EQ(Utf8ToCp1251("\xF0\x9F\x98\x80", '*'), "*");  // one emoji, one replacement
}

struct BrokenUtf8 {
  const char* name;
  std::string input;
  std::string expected;
};

void PrintTo(const BrokenUtf8& b, std::ostream* os) { *os << b.name; }

class Utf8Broken : public ::testing::TestWithParam<BrokenUtf8> {};

// Gives each case its own name in the test's full name in place of a number, so the names must be
// unique and made of letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<BrokenUtf8>& param) { return param.param.name; }

TEST_P(Utf8Broken, BecomesReplacementNotACrash) {
  EXPECT_EQ(Utf8ToCp1251(GetParam().input), GetParam().expected);
}

// A sequence that is cut short, overlong, a surrogate or past U+10FFFF gives one question mark for
// all its bytes. 0xFF and 0xFE cannot begin a sequence and give one each. Reading goes on at the
// first byte that does not belong, so the "z" after \xE2\x82 is kept.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Broken,
                         ::testing::Values(BrokenUtf8{"lone_continuation", "a\x80z", "a?z"},
                                           BrokenUtf8{"truncated_at_end", "a\xD0", "a?"},
                                           BrokenUtf8{"truncated_before_ascii", "\xE2\x82z", "?z"},
                                           BrokenUtf8{"overlong_slash", "\xC0\xAF", "?"},
                                           BrokenUtf8{"surrogate", "\xED\xA0\x80", "?"},
                                           BrokenUtf8{"past_max", "\xF4\x90\x80\x80", "?"},
                                           BrokenUtf8{"invalid_lead", "\xFF\xFEx", "??x"}),
                         CaseName);

}  // namespace
}  // namespace telso::text
