// The table's text is valid UTF-8 whatever the file names it shows.
#include "core/analysis/ResultCsv.h"

#include <gtest/gtest.h>

#include <string>

namespace telso::analysis {
namespace {

TEST(ShowAsUtf8, KeepsValidTextAndEscapesEveryOtherByte) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"plain", "plain"},
      {"\xD0\xAF\xE2\x82\xAC\xF0\x9F\x98\x80", "\xD0\xAF\xE2\x82\xAC\xF0\x9F\x98\x80"},  // 2, 3 and 4 bytes
      {"a\xFF"
       "b",
       "a\\xFFb"},
      {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xD0", "\\xD0"},                             // cut short
      {"\xE2\x82"
       "x",
       "\\xE2\\x82x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowAsUtf8(c.bytes), c.shown) << c.bytes;
}

}  // namespace
}  // namespace telso::analysis
