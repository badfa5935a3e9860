#include "core/analysis/ResultFile.h"
#include "core/analysis/Settings.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace telso::analysis {
namespace {

using telso::test_support::TempDir;

TEST(DataKeySetting, WithoutTheFileTheDefaultServes) {
  TempDir dir;
  EXPECT_EQ(LoadDataKey(dir.path()), "qjvxkzmwp");
}

struct IniCase {
  const char* name;
  std::string content;
  std::optional<std::string> key;  // nullopt: the value is refused
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class DataKeyIni : public ::testing::TestWithParam<IniCase> {};

TEST_P(DataKeyIni, ReadsTheEntryOrRefusesABadValue) {
  const IniCase& c = GetParam();
  TempDir dir;
  const auto file = dir.Write("telso-oc.ini", c.content);
  if (c.key) {
    EXPECT_EQ(LoadDataKey(dir.path()), *c.key);
  } else {
    try {
      LoadDataKey(dir.path());
      // Reached when a bad key was taken without an error.
      FAIL() << "accepted";
    } catch (const AnalysisError& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid DataKey in " + file.string() +
                                           ": the key must be exactly 9 lowercase Latin letters (a to z)");
    }
  }
}

// Spaces around the value and the case of the entry name do not matter, and a section line is not
// required. The first DataKey entry decides, so the bad second one goes unnoticed. An empty value
// is an error, while a missing or commented entry gives the default. The digit and inner_space
// values are nine characters long, so a length check alone would let them pass. The BOM literal is
// split because the D of DataKey would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Table, DataKeyIni,
    ::testing::Values(IniCase{"plain", "DataKey=abcdefghi\n", "abcdefghi"},
                      IniCase{"crlf_and_spaces", "  DataKey =  abcdefghi \r\n", "abcdefghi"},
                      IniCase{"section_and_comments",
                              "; settings\n# more\n[Data]\nOther=1\ndatakey=zyxwvutsr\n", "zyxwvutsr"},
                      IniCase{"bom",
                              "\xEF\xBB\xBF"
                              "DataKey=abcdefghi",
                              "abcdefghi"},
                      IniCase{"first_entry_counts", "DataKey=abcdefghi\nDataKey=bad\n", "abcdefghi"},
                      IniCase{"commented_entry", ";DataKey=abcdefghi\n", "qjvxkzmwp"},
                      IniCase{"no_entry", "[Other]\nx=y\n", "qjvxkzmwp"},
                      IniCase{"empty_file", "", "qjvxkzmwp"},
                      IniCase{"too_short", "DataKey=abcdefgh\n", std::nullopt},
                      IniCase{"too_long", "DataKey=abcdefghij\n", std::nullopt},
                      IniCase{"uppercase", "DataKey=ABCDEFGHI\n", std::nullopt},
                      IniCase{"digit", "DataKey=abcdefgh1\n", std::nullopt},
                      IniCase{"inner_space", "DataKey=abcd efgh\n", std::nullopt},
                      IniCase{"empty_value", "DataKey=\n", std::nullopt},
                      IniCase{"cyrillic", "DataKey=\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\n", std::nullopt}));

TEST(DataKeyOption, GivenKeyIsValidatedAndWins) {
  TempDir dir;
  dir.Write("telso-oc.ini", "DataKey=abcdefghi\n");
  // Both sources hold a valid key here, so the result shows which one wins.
  EXPECT_EQ(ResolveDataKey(std::string("zzzzzzzzz"), "--key", dir.path()), "zzzzzzzzz");
  EXPECT_EQ(ResolveDataKey(std::nullopt, "--key", dir.path()), "abcdefghi");
  try {
    // One capital letter spoils the key. The valid entry in the file is not used instead, and the
    // message names the option.
    ResolveDataKey(std::string("Qjvxkzmwp"), "--key", dir.path());
    FAIL();
  } catch (const AnalysisError& e) {
    EXPECT_STREQ(e.what(),
                 "Invalid DataKey in --key: the key must be exactly 9 lowercase Latin letters (a to z)");
  }
}

}  // namespace
}  // namespace telso::analysis
