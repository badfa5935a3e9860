/*
 * Checks how error messages are prepared for display. A message gets its full stop by comparing
 * its last character with '.', and invisible or misleading characters are written as escapes. The
 * place line and the detail lines build on those escapes: they name the file, put the cause before
 * it and leave out what the message already says.
 */
#include "core/text/ErrorText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace telso::text {
namespace {

struct FullStopCase {
  std::string message;
  std::string shown;
};

// The quotes make a trailing space or an empty message visible in a failure report.
void PrintTo(const FullStopCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }

class ErrorReport : public ::testing::TestWithParam<FullStopCase> {};

// The rule is a comparison of bytes, not a list of punctuation: a stop is added when the last byte
// is above 0x2E. So '/' (0x2F) gets one and '-' (0x2D) does not. Bytes must compare as unsigned,
// or the last byte of "Ключи", 0xB8, would count as negative and get none.
TEST_P(ErrorReport, AppendsFullStopOnlyAfterHigherLastCharacter) {
  EXPECT_EQ(ErrorReportText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorReport,
                         ::testing::Values(FullStopCase{"", ""},
                                           FullStopCase{"Text exceeds memo capacity",
                                                        "Text exceeds memo capacity."},
                                           FullStopCase{"Done.", "Done."},
                                           FullStopCase{"Really?", "Really?."},  // '?' sorts after '.'
                                           FullStopCase{"Value 7", "Value 7."},  // digits sort after '.'
                                           FullStopCase{"'' is not", "'' is not."},
                                           FullStopCase{"ends with '", "ends with '"},  // 0x27 < '.'
                                           FullStopCase{"ends with -", "ends with -"},  // 0x2D < '.'
                                           FullStopCase{"ends with !", "ends with !"},
                                           FullStopCase{"ends with /", "ends with /."},  // 0x2F > '.'
                                           FullStopCase{"trailing space ", "trailing space "},
                                           FullStopCase{"Ключи", "Ключи."},  // UTF-8 ending, byte >= 0x80
                                           FullStopCase{std::string("nul\0", 4), std::string("nul\0", 4)}));

struct VisibleCase {
  std::string text;
  std::string shown;
};

// Prints the expected text, whose control characters are already escapes, so a failure does not
// send them to the terminal.
void PrintTo(const VisibleCase& c, std::ostream* os) { *os << '"' << c.shown << '"'; }

class Visible : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(Visible, WritesInvisibleCharactersAsEscapes) {
  EXPECT_EQ(VisibleText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Visible,
    ::testing::Values(
        VisibleCase{"", ""},
        VisibleCase{"'  12x' is not a valid integer value", "'  12x' is not a valid integer value"},
        VisibleCase{"'\x0B"
                    "7' is",
                    "'\\x0B7' is"},
        VisibleCase{"a\tb\r\nc", "a\\x09b\\x0D\\x0Ac"}, VisibleCase{std::string("n\0l", 3), "n\\x00l"},
        VisibleCase{"\x7F|\xC2\x98|\xC2\x9F|\xC2\xA0", "\\x7F|\\x98|\\x9F|\xC2\xA0"},  // DEL, C1, NBSP
        VisibleCase{"Ключи: 12 \xE2\x80\x94 C:\\Data\\", "Ключи: 12 \xE2\x80\x94 C:\\Data\\"},
        VisibleCase{"bad \xD0 end \xFF\xC0\xAF", "bad \\xD0 end \\xFF\\xC0\\xAF"},  // not UTF-8
        VisibleCase{"\xED\xA0\x80", "\\xED\\xA0\\x80"},                             // a surrogate
        VisibleCase{"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
        // A right-to-left override and an isolate would reorder the line
        // around them; the left-to-right mark beside them too.
        VisibleCase{"a\xE2\x80\xAEtxt.exe|\xE2\x81\xA6x\xE2\x81\xA9|\xE2\x80\x8E|\xD8\x9C",
                    "a\\u202Etxt.exe|\\u2066x\\u2069|\\u200E|\\u061C"},
        VisibleCase{"\x1B]0;title\x07\x1B[2J", "\\x1B]0;title\\x07\\x1B[2J"}));

// A line break in a file name is escaped, so the place stays on one line. An empty path gives no
// line at all.
TEST(ErrorPlace, NamesTheFileVisibly) {
  EXPECT_EQ(ErrorPlaceLine("/home/u/Data/a b.txt"), "Файл: /home/u/Data/a b.txt");
  EXPECT_EQ(ErrorPlaceLine("/tmp/line\nbreak.cry"), "Файл: /tmp/line\\x0Abreak.cry");
  EXPECT_EQ(ErrorPlaceLine(""), "");
}

// The arguments are the message, the cause and the file. The message does not appear in the
// result; it only decides whether the file still needs a line of its own.
TEST(ErrorDetails, TheCauseComesBeforeTheFileWhichIsNamedOnlyOnce) {
  EXPECT_EQ(ErrorDetailLines("'' is not a valid floating point value", "Файл пуст.", "/d/a.txt"),
            "Файл пуст.\nФайл: /d/a.txt");
  EXPECT_EQ(ErrorDetailLines("'' is not a valid floating point value", "", "/d/a.txt"), "Файл: /d/a.txt");
  // A message that names the file already has the cause in place of the file line.
  EXPECT_EQ(ErrorDetailLines("Cannot open file /d/a.txt", "Такого файла нет.", "/d/a.txt"),
            "Такого файла нет.");
  // The message names the file and there is no cause, so nothing is left to add.
  EXPECT_EQ(ErrorDetailLines("Cannot create file /d/a.txt", "", "/d/a.txt"), "");
  EXPECT_EQ(ErrorDetailLines("Stream write error", "", ""), "");
  // Cause and file are escaped separately, before they are joined, so the line break between them
  // stays a real one.
  EXPECT_EQ(ErrorDetailLines("x", "a\x1B[2J", "/d/\x1B.txt"), "a\\x1B[2J\nФайл: /d/\\x1B.txt");
}

}  // namespace
}  // namespace telso::text
