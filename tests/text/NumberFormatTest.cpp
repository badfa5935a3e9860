/*
 * Checks which decimal separator is chosen from the process, from a locale name and from a set of
 * environment values. The last two take plain strings, so their tests need not change the
 * environment or install any locale. In the tables the choice follows from the name alone, with
 * the full stop as the fallback for empty or unknown names.
 */
#include "platform/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace telso::text {
namespace {

// The separator is read once per process; under the C locale of the test
// environment it is the full stop, and reading it leaves the process's own
// numeric locale alone.
TEST(RegionalDecimalSeparator, IsStableAndLeavesTheLocaleAlone) {
  // A null locale argument only queries the setting. The result is copied into a string because a
  // later setlocale call may overwrite the buffer it points to.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char separator = RegionalDecimalSeparator();
  EXPECT_EQ(RegionalDecimalSeparator(), separator);
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
  EXPECT_NE(separator, '\0');
}

struct LocaleCase {
  const char* locale;
  char separator;
};

class DecimalSeparatorOfLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(DecimalSeparatorOfLocaleTest, FollowsTheLanguageAndItsTerritory) {
  EXPECT_EQ(DecimalSeparatorOfLocale(GetParam().locale), GetParam().separator) << GetParam().locale;
}

// The territory can override the language: "de" gives a comma but de_CH a full stop, and en_US a
// full stop but en_ZA a comma. Encoding and modifier do not change the result, and a hyphen works
// like the underscore in pt-BR. "russian" shows that the whole language part must match, not just
// its first two letters.
INSTANTIATE_TEST_SUITE_P(Table, DecimalSeparatorOfLocaleTest,
                         ::testing::Values(LocaleCase{"ru_RU.UTF-8", ','}, LocaleCase{"ru_RU.KOI8-R", ','},
                                           LocaleCase{"uk_UA", ','}, LocaleCase{"be_BY.UTF-8@latin", ','},
                                           LocaleCase{"de", ','}, LocaleCase{"de_CH.UTF-8", '.'},
                                           LocaleCase{"fr_FR.ISO-8859-1", ','}, LocaleCase{"pt-BR", ','},
                                           LocaleCase{"es_MX", '.'}, LocaleCase{"en_US.UTF-8", '.'},
                                           LocaleCase{"en_ZA.UTF-8", ','}, LocaleCase{"ja_JP.eucJP", '.'},
                                           LocaleCase{"zh_CN.GB18030", '.'}, LocaleCase{"C", '.'},
                                           LocaleCase{"C.UTF-8", '.'}, LocaleCase{"POSIX", '.'},
                                           LocaleCase{"", '.'}, LocaleCase{"xx_YY", '.'},
                                           LocaleCase{"russian", '.'}));

// An empty value counts as unset and passes the choice on. A value that is set decides even when
// it leads to the full stop: "C" in first place wins over two Russian locales, and en_GB in second
// place over de_DE.
TEST(DecimalSeparatorOfEnvironment, TheFirstNonEmptyOfLcAllLcNumericAndLangCounts) {
  EXPECT_EQ(DecimalSeparatorOfEnvironment("C", "ru_RU.UTF-8", "ru_RU.UTF-8"), '.');
  EXPECT_EQ(DecimalSeparatorOfEnvironment("", "ru_RU.UTF-8", "en_US.UTF-8"), ',');
  EXPECT_EQ(DecimalSeparatorOfEnvironment("", "en_GB.UTF-8", "de_DE.UTF-8"), '.');
  EXPECT_EQ(DecimalSeparatorOfEnvironment("", "", "uk_UA.UTF-8"), ',');
  EXPECT_EQ(DecimalSeparatorOfEnvironment("", "", ""), '.');
}

}  // namespace
}  // namespace telso::text
