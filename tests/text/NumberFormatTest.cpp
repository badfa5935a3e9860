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
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char separator = RegionalDecimalSeparator();
  EXPECT_EQ(RegionalDecimalSeparator(), separator);
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
  EXPECT_NE(separator, '\0');
}

}  // namespace
}  // namespace telso::text
