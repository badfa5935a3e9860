/*
 * Checks which decimal separator is chosen, a comma or a full stop, from a locale name, from three
 * environment values and from the real process environment. The first two are functions of their
 * arguments, so plain calls and a table of cases cover them. The third keeps its first answer for
 * the life of the process, so each of its cases runs in a child process that sets the variables
 * before asking. Those cases rely on the POSIX setenv and unsetenv and are left out on Windows.
 */
#include "core/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

namespace telso::text {
namespace {

// The separator is read once per process, and reading it leaves the
// process's own numeric locale alone.
TEST(RegionalDecimalSeparator, IsStableAndLeavesTheLocaleAlone) {
  // With nullptr setlocale only queries. The name is copied because a later setlocale call may
  // overwrite the buffer it returns.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char separator = RegionalDecimalSeparator();
  EXPECT_EQ(RegionalDecimalSeparator(), separator);
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
}

#ifndef _WIN32
struct EnvironmentCase {
  const char* lcAll;  // nullptr: not set
  const char* lcNumeric;
  const char* lang;
  char separator;
};

// googletest finds this by argument-dependent lookup and uses it to name a failing case. An unset
// variable prints as "LC_ALL unset", an empty one as "LC_ALL=", so the two stay apart.
void PrintTo(const EnvironmentCase& c, std::ostream* os) {
  const auto show = [os](const char* name, const char* value) {
    *os << name << (value == nullptr ? " unset" : std::string("=") + value);
  };
  show("LC_ALL", c.lcAll);
  show(" LC_NUMERIC", c.lcNumeric);
  show(" LANG", c.lang);
}

class RegionalDecimalSeparatorOfEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

// Each case in a process of its own (the threadsafe style starts the test
// program afresh), so that the separator is read there for the first time,
// under the environment the case sets; the exit status is the separator.
TEST_P(RegionalDecimalSeparatorOfEnvironment, IsReadFromTheProcessEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const EnvironmentCase c = GetParam();
  // A comma gives exit status 44 and a full stop 46. Both sides are cast to unsigned char, which
  // keeps them in the 0 to 255 an exit status can carry.
  EXPECT_EXIT(
      {
        for (const auto& [name, value] : {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_NUMERIC", c.lcNumeric},
                                          std::pair{"LANG", c.lang}}) {
          // Unsetting matters as much as setting: the child inherits the variables of whoever runs
          // the tests, and a leftover LC_ALL would decide the case.
          if (value == nullptr) {
            ::unsetenv(name);
          } else {
            ::setenv(name, value, 1);
          }
        }
        std::_Exit(static_cast<unsigned char>(RegionalDecimalSeparator()));
      },
      ::testing::ExitedWithCode(static_cast<unsigned char>(c.separator)), "");
}

// In the first row LC_NUMERIC outranks LANG, in the second LC_ALL outranks both, and with nothing
// set the answer is a full stop.
INSTANTIATE_TEST_SUITE_P(Table, RegionalDecimalSeparatorOfEnvironment,
                         ::testing::Values(EnvironmentCase{nullptr, "ru_RU.UTF-8", "en_US.UTF-8", ','},
                                           EnvironmentCase{"C", "ru_RU.UTF-8", "ru_RU.UTF-8", '.'},
                                           EnvironmentCase{"", "", "de_DE", ','},
                                           EnvironmentCase{nullptr, nullptr, nullptr, '.'}));
#endif

struct LocaleCase {
  const char* locale;
  char separator;
};

// Without this overload googletest would print the raw bytes of the struct, that is, a pointer
// value.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << '"' << c.locale << '"'; }

class DecimalSeparatorOfLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(DecimalSeparatorOfLocaleTest, FollowsTheLanguageAndItsTerritory) {
  EXPECT_EQ(DecimalSeparatorOfLocale(GetParam().locale), GetParam().separator) << GetParam().locale;
}

// The territory can overrule the language: "de" takes a comma but "de_CH" a full stop, and "en_US"
// a full stop but "en_ZA" a comma. Encoding and modifier suffixes do not matter, a hyphen works
// like an underscore, and unknown names such as "xx_YY" or "russian" fall back to the full stop.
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

TEST(DecimalSeparatorOfEnvironment, TheFirstNonEmptyOfLcAllLcNumericAndLangCounts) {
  EXPECT_EQ(DecimalSeparatorOfEnvironment("C", "ru_RU.UTF-8", "ru_RU.UTF-8"), '.');
  EXPECT_EQ(DecimalSeparatorOfEnvironment("", "ru_RU.UTF-8", "en_US.UTF-8"), ',');
  // The British value decides although LANG asks for a comma, so the search stops at the first
  // value that counts, not at the first comma.
  EXPECT_EQ(DecimalSeparatorOfEnvironment("", "en_GB.UTF-8", "de_DE.UTF-8"), '.');
  EXPECT_EQ(DecimalSeparatorOfEnvironment("", "", "uk_UA.UTF-8"), ',');
  EXPECT_EQ(DecimalSeparatorOfEnvironment("", "", ""), '.');
}

}  // namespace
}  // namespace telso::text
