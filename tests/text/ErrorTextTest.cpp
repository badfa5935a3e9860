#include "platform/text/ErrorText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace telso::text {
namespace {

struct FullStopCase {
  std::string message;
  std::string shown;
};

void PrintTo(const FullStopCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }

class ErrorReport : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(ErrorReport, AppendsFullStopOnlyAfterHigherLastCharacter) {
  EXPECT_EQ(ErrorReportText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorReport,
    ::testing::Values(FullStopCase{"", ""},
                      FullStopCase{"Text exceeds memo capacity", "Text exceeds memo capacity."},
                      FullStopCase{"Done.", "Done."},
                      FullStopCase{"Really?", "Really?."},        // '?' sorts after '.'
                      FullStopCase{"Value 7", "Value 7."},        // digits sort after '.'
                      FullStopCase{"'' is not", "'' is not."},
                      FullStopCase{"ends with '", "ends with '"},  // 0x27 < '.'
                      FullStopCase{"ends with -", "ends with -"},  // 0x2D < '.'
                      FullStopCase{"ends with !", "ends with !"},
                      FullStopCase{"ends with /", "ends with /."},  // 0x2F > '.'
                      FullStopCase{"trailing space ", "trailing space "},
                      FullStopCase{"Ключи", "Ключи."},             // UTF-8 ending, byte >= 0x80
                      FullStopCase{std::string("nul\0", 4), std::string("nul\0", 4)}));

}  // namespace
}  // namespace telso::text
