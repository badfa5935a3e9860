/*
 * Checks three readers of numbers that differ in strictness. ConvertFloat and ConvertInteger must
 * take the whole field or throw an AnalysisError that quotes it, whereas ScanAnswer takes the
 * number at the front, ignores the rest and gives 0 when there is none. Each has a table of texts
 * and expected values, with separate tests for results outside the range of a double and for the
 * encoding of the quoted text.
 */
#include "core/analysis/NumberConversion.h"
#include "core/analysis/ResultFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace telso::analysis {
namespace {

// The separator belongs to the case because it decides validity: "12,5" is a number with a comma
// and an error with a full stop.
struct FloatCase {
  std::string text;
  char separator;
  std::optional<double> value;  // nullopt: the conversion fails
};

// The quotes make leading and trailing blanks visible in the output.
void PrintTo(const FloatCase& c, std::ostream* os) { *os << "'" << c.text << "' sep " << c.separator; }

class FloatConversion : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatConversion, AcceptsOnlyTheRegionalForm) {
  const FloatCase& c = GetParam();
  if (c.value) {
    // Compared exactly, without tolerance, so the conversion has to give the same double as the
    // compiler does for the literal.
    EXPECT_EQ(ConvertFloat(c.text, c.separator), *c.value);
  } else {
    // EXPECT_THROW would check only the type; catching the error lets its text be compared as
    // well.
    try {
      ConvertFloat(c.text, c.separator);
      FAIL() << "accepted '" << c.text << "'";
    } catch (const AnalysisError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + c.text + "' is not a valid floating point value");
    }
  }
}

// Spaces around the number are ignored, but a tab is refused. One side of the separator may be
// empty ("7," and ",5"), not both. Overflow is an error (1E309), yet "0,001E-305" has to give
// 1e-308, so digits and exponent must be judged together, and a zero stays zero under a huge
// exponent.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatConversion,
    ::testing::Values(FloatCase{"12,500", ',', 12.5}, FloatCase{"  12,500  ", ',', 12.5},
                      FloatCase{" 1,5 ", ',', 1.5}, FloatCase{"12.5", ',', std::nullopt},
                      FloatCase{"12,5", '.', std::nullopt}, FloatCase{"12.5", '.', 12.5},
                      FloatCase{"0", ',', 0.0}, FloatCase{"-3", ',', -3.0}, FloatCase{"+3,25", ',', 3.25},
                      FloatCase{"7,", ',', 7.0}, FloatCase{",5", ',', 0.5}, FloatCase{"1,5E2", ',', 150.0},
                      FloatCase{"1,5e-2", ',', 0.015}, FloatCase{"2E+3 ", ',', 2000.0},
                      FloatCase{"", ',', std::nullopt}, FloatCase{"   ", ',', std::nullopt},
                      FloatCase{",", ',', std::nullopt}, FloatCase{"-", ',', std::nullopt},
                      FloatCase{"E5", ',', std::nullopt}, FloatCase{"1E", ',', std::nullopt},
                      FloatCase{"1E+", ',', std::nullopt}, FloatCase{"1 2", ',', std::nullopt},
                      FloatCase{"1,2,3", ',', std::nullopt}, FloatCase{"12s", ',', std::nullopt},
                      FloatCase{"\t12", ',', std::nullopt}, FloatCase{"12\t", ',', std::nullopt},
                      FloatCase{"- 1", ',', std::nullopt}, FloatCase{"0x10", ',', std::nullopt},
                      FloatCase{"inf", ',', std::nullopt}, FloatCase{"1E308", ',', 1e308},
                      FloatCase{"1E309", ',', std::nullopt}, FloatCase{"-1E400", ',', std::nullopt},
                      FloatCase{"0,001E-305", ',', 1e-308},
                      FloatCase{"1E99999999999999999999", ',', std::nullopt},
                      FloatCase{"0E99999999999999999999", ',', 0.0}));

// Underflow is no error, in contrast to overflow.
TEST(FloatConversionRange, TooSmallForADoubleIsZero) {
  EXPECT_EQ(ConvertFloat("1E-400", ','), 0.0);
  // signbit is needed because -0.0 compares equal to 0.0; the minus sign must survive.
  EXPECT_TRUE(std::signbit(ConvertFloat("-1E-400", ',')));
  // The twenty-digit exponent does not fit a 64-bit integer, so it must not wrap round to a small
  // or positive one.
  EXPECT_EQ(ConvertFloat("1E-99999999999999999999", ','), 0.0);
}

TEST(FloatConversionMessage, QuotesTheTextAsUtf8) {
  try {
    ConvertFloat("12\xF1", ',');  // "12с" in Windows-1251
    FAIL();
  } catch (const AnalysisError& e) {
    // The single byte F1 has to come out as the two UTF-8 bytes of the Cyrillic letter.
    EXPECT_STREQ(e.what(), "'12с' is not a valid floating point value");
  }
}

// The value is 32 bits wide, which sets the limits tried in the table.
struct IntegerCase {
  std::string text;
  std::optional<std::int32_t> value;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class IntegerConversion : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerConversion, AcceptsSignedDecimalAndHexWithinThirtyTwoBits) {
  const IntegerCase& c = GetParam();
  if (c.value) {
    EXPECT_EQ(ConvertInteger(c.text), *c.value);
  } else {
    try {
      ConvertInteger(c.text);
      FAIL() << "accepted '" << c.text << "'";
    } catch (const AnalysisError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + c.text + "' is not a valid integer value");
    }
  }
}

// Leading spaces are skipped but trailing ones are refused, unlike in ConvertFloat. A sign goes
// before the hexadecimal prefix ("-$10" is -16), and leading zeros do not mean octal. The lowest
// value, -2147483648, is accepted although its positive counterpart is out of range, and
// "$80000000" is refused rather than wrapped to a negative number.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerConversion,
    ::testing::Values(IntegerCase{"12", 12}, IntegerCase{"    12", 12}, IntegerCase{" 12", 12},
                      IntegerCase{"12 ", std::nullopt}, IntegerCase{"12    ", std::nullopt},
                      IntegerCase{"  -3  ", std::nullopt}, IntegerCase{"    -3", -3}, IntegerCase{"+7", 7},
                      IntegerCase{"$7F", 127}, IntegerCase{"$ff", 255}, IntegerCase{"0x10", 16},
                      IntegerCase{"0X1a", 26}, IntegerCase{"-$10", -16}, IntegerCase{"007", 7},
                      IntegerCase{"2147483647", 2147483647}, IntegerCase{"2147483648", std::nullopt},
                      IntegerCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      IntegerCase{"-2147483649", std::nullopt}, IntegerCase{"$7FFFFFFF", 2147483647},
                      IntegerCase{"$80000000", std::nullopt},
                      IntegerCase{"99999999999999999999", std::nullopt}, IntegerCase{"", std::nullopt},
                      IntegerCase{"      ", std::nullopt}, IntegerCase{"-", std::nullopt},
                      IntegerCase{"$", std::nullopt}, IntegerCase{"0x", std::nullopt},
                      IntegerCase{"$G", std::nullopt}, IntegerCase{"12a", std::nullopt},
                      IntegerCase{"1.0", std::nullopt}, IntegerCase{"\t12", std::nullopt},
                      IntegerCase{"- 3", std::nullopt}));

// There is no failure to describe here: a field without a number is expected to give 0.
struct AnswerCase {
  std::string field;
  double value;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << "'" << c.field << "'"; }

class AnswerScan : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerScan, ReadsTheNumberWhateverFollowsIt) {
  EXPECT_EQ(ScanAnswer(GetParam().field), GetParam().value);
}

// The decimal sign is the full stop whatever the region, so "1,5" gives 1. An exponent counts only
// when complete: "2e-1x" is 0.2, but "3e-" falls back to 3. Leading spaces are skipped, while a
// tab ends the scan before any digit and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerScan,
    ::testing::Values(AnswerCase{"    12", 12.0}, AnswerCase{"12    ", 12.0}, AnswerCase{"-3    ", -3.0},
                      AnswerCase{"    -3", -3.0}, AnswerCase{"1.5   ", 1.5}, AnswerCase{"   1.5", 1.5},
                      AnswerCase{"  12.0", 12.0}, AnswerCase{"+4", 4.0}, AnswerCase{"12abc", 12.0},
                      AnswerCase{"1.5.3", 1.5}, AnswerCase{"1,5", 1.0}, AnswerCase{".5", 0.5},
                      AnswerCase{"5.", 5.0}, AnswerCase{"1e2", 100.0}, AnswerCase{"-1E+2 ", -100.0},
                      AnswerCase{"2e-1x", 0.2}, AnswerCase{"3e ", 3.0}, AnswerCase{"3e-", 3.0},
                      AnswerCase{"abc", 0.0}, AnswerCase{"", 0.0}, AnswerCase{"      ", 0.0},
                      AnswerCase{"-", 0.0}, AnswerCase{"--3", 0.0}, AnswerCase{"\t12", 0.0},
                      AnswerCase{"- 3", 0.0}));

// Where ConvertFloat throws on overflow, the scan gives infinity with the sign of the number.
TEST(AnswerScanRange, ValuesBeyondADoubleSaturate) {
  EXPECT_EQ(ScanAnswer("9e9999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ScanAnswer("-9e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ScanAnswer("1e-999"), 0.0);
}

}  // namespace
}  // namespace telso::analysis
