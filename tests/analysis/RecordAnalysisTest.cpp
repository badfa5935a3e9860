#include "core/analysis/ResultFile.h"
#include "core/text/Cp1251.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace telso::analysis {
namespace {

using text::Cp1251ToUtf8;
using text::Utf8ToCp1251;

// A task row with the answer at columns 1-6, key at 18-23 and time at 36-44.
std::string Row(std::string_view answer, std::string_view key, std::string_view time) {
  std::string row(answer);
  // The filler is '.', not a space, so an answer shorter than six characters carries dots into its
  // field: "abc" is read as "abc...".
  row.resize(17, '.');
  row += key;
  // An empty time ends the row right after the key, which gives a row too short to have a time
  // field.
  if (!time.empty()) {
    row.resize(35, '_');
    row += time;
  }
  return row;
}

// A complete record as a list of lines (Windows-1251 where Russian).
std::vector<std::string> GoodRecordLines() {
  // Tests reach these lines by index, so an inserted line would shift every field after it.
  return {
      Utf8ToCp1251("Заголовок"),              // 0
      Utf8ToCp1251("1. Тестов Тест"),         // 1
      "OC-TEST-0007",                         // 2
      "line three is not read",               // 3
      "line 4",                               // 4
      "  line 5  ",                           // 5
      "",                                     // 6
      Utf8ToCp1251("Сеанс 7"),                // 7
      "line eight is not read",               // 8
      " 20,5 ",                               // 9
      "2,25",                                 // 10
      "header",                               // 11
      Row("    12", "    12", "   12,500"),   // 12
      Row("-3    ", "    -3", "0"),           // 13
      Row("1.5   ", "     2", "1E1"),         // 14
      Row("abc", "     0", "     30,25"),     // 15: time field is "     30,2"
      Row("  7   ", "     8", "  4,75   x"),  // 16: time field stops before the x
      "seventeen and after are not read",
  };
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets a break too; a test that wants none has to remove two characters.
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

TEST(AnalyseRecordTest, BuildsTheWholeResult) {
  const std::vector<std::string> lines = GoodRecordLines();
  const AnalysisResult r = AnalyseRecord(Join(lines), ',');

  EXPECT_EQ(r.recordTag, "OC-TEST-0007");
  // Lines taken over from the record keep their bytes, so they are compared with the input and not
  // with UTF-8 literals.
  EXPECT_EQ(r.subjectLine, lines[1]);
  EXPECT_EQ(r.mean, 20.5);
  EXPECT_EQ(r.sd, 2.25);
  EXPECT_EQ(r.reference.mean, 20.5);
  // The bounds lie two deviations from the mean: 20.5 + 2 * 2.25 = 25 and 20.5 - 2 * 2.25 = 16.
  EXPECT_EQ(r.reference.upper, 25.0);
  EXPECT_EQ(r.reference.lower, 16.0);

  const std::array<std::string, kReportLineCount> report = {
      lines[0], "",        lines[1],  "",        lines[4],  lines[5],  lines[6], lines[7],
      "",       lines[11], lines[12], lines[13], lines[14], lines[15], lines[16]};
  EXPECT_EQ(r.report, report);

  EXPECT_EQ(Cp1251ToUtf8(r.title[0]), "График времени решения 5 задач относительно числа приборов");
  EXPECT_EQ(r.title[1], lines[7]);
  EXPECT_EQ(r.foot, lines[1]);

  struct Expected {
    double y;
    const char* labelUtf8;
    std::uint32_t colour;
  };
  // The fourth point is green because "abc..." scans as 0, which equals its key 0. The third is
  // red because 1.5 is not 2, and its time 1E1 is 10.
  const std::array<Expected, kTaskCount> expected = {{
      {12.5, "Ответ: 12, Ключи: 12", clGreen},
      {0.0, "Ответ: -3, Ключи: -3", clGreen},
      {10.0, "Ответ: 1.5, Ключи: 2", clRed},
      {30.2, "Ответ: abc..., Ключи: 0", clGreen},
      {4.75, "Ответ: 7, Ключи: 8", clRed},
  }};
  for (int i = 0; i < kTaskCount; ++i) {
    // Adds the task number to any failure reported inside the loop.
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(r.points[i].x, i + 1);
    EXPECT_EQ(r.points[i].y, expected[i].y);
    EXPECT_EQ(Cp1251ToUtf8(r.points[i].label), expected[i].labelUtf8);
    EXPECT_EQ(r.points[i].colour, expected[i].colour);
  }
}

TEST(AnalyseRecordTest, FixedTextsAreWindows1251Bytes) {
  const AnalysisResult r = AnalyseRecord(Join(GoodRecordLines()), ',');
  // Compares raw bytes, with no conversion that could hide a wrong encoding: the label starts with
  // 7 bytes, one per character, where UTF-8 would need two for each of the five letters.
  EXPECT_EQ(r.points[0].label.substr(0, 7), "\xCE\xF2\xE2\xE5\xF2: ");  // "Ответ: "
  EXPECT_EQ(r.title[0].substr(0, 6), "\xC3\xF0\xE0\xF4\xE8\xEA");       // "График"
}

TEST(AnalyseRecordTest, ExactlySeventeenLinesWithoutFinalBreakWork) {
  std::vector<std::string> lines = GoodRecordLines();
  // Twelve lines before the tasks and five task rows are the least a full record needs.
  lines.resize(17);
  std::string text = Join(lines);
  // Drops the final CR LF, so the last row ends with the text itself.
  text.resize(text.size() - 2);
  const AnalysisResult r = AnalyseRecord(text, ',');
  EXPECT_EQ(r.points[4].y, 4.75);
  EXPECT_EQ(r.report[14], lines[16]);
}

TEST(AnalyseRecordTest, ReportHasFifteenLinesWithEmptiesAtTwoFourNine) {
  std::vector<std::string> lines = GoodRecordLines();
  // Fills the lines that the report copies from outside the task rows, index 6 included, which is
  // empty in the good record. What is still empty afterwards was put there by the report.
  for (const int i : {0, 1, 4, 5, 6, 7, 11}) lines[i] = "x" + std::to_string(i);
  const AnalysisResult r = AnalyseRecord(Join(lines), ',');
  for (int i = 0; i < kReportLineCount; ++i) {
    const bool empty = i == 1 || i == 3 || i == 8;
    EXPECT_EQ(r.report[i].empty(), empty) << "report line " << i + 1;
  }
}

TEST(AnalyseRecordTest, ZeroDeviationPutsAllReferenceLinesOnTheMean) {
  std::vector<std::string> lines = GoodRecordLines();
  // Mean plus or minus twice zero is the mean.
  lines[10] = "0";
  const AnalysisResult r = AnalyseRecord(Join(lines), ',');
  EXPECT_EQ(r.reference.upper, r.reference.mean);
  EXPECT_EQ(r.reference.lower, r.reference.mean);
}

TEST(AnalyseRecordTest, FullStopSeparatorReadsFullStopRecords) {
  std::vector<std::string> lines = GoodRecordLines();
  lines[9] = "20.5";
  lines[10] = "2.25";
  // The separator applies to the times as well as to the mean and deviation, so every task row has
  // to change; a time with a comma would be refused.
  for (int i = 12; i <= 16; ++i) lines[i] = Row("    12", "    12", "   12.500");
  const AnalysisResult r = AnalyseRecord(Join(lines), '.');
  EXPECT_EQ(r.mean, 20.5);
  EXPECT_EQ(r.points[2].y, 12.5);
}

struct PointCase {
  const char* name;
  std::string answerField;
  std::string keyField;
  const char* labelUtf8;
  std::uint32_t colour;
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class TaskPointTest : public ::testing::TestWithParam<PointCase> {};

// The colour compares numbers, not texts: "12.0" against "12" and "255" against "$FF" are green,
// "1.5" against "15" is red. An answer without a number counts as 0, so "abc" is green against key
// 0 and red against key 5. The label keeps each field as written, apart from the trimmed ends.
TEST_P(TaskPointTest, LabelTrimsFieldsAndColourComparesValues) {
  const PointCase& c = GetParam();
  std::vector<std::string> lines = GoodRecordLines();
  lines[13] = Row(c.answerField, c.keyField, "1");
  const AnalysisResult r = AnalyseRecord(Join(lines), ',');
  EXPECT_EQ(Cp1251ToUtf8(r.points[1].label), c.labelUtf8);
  EXPECT_EQ(r.points[1].colour, c.colour);
  // The label is made of the two trimmed fields, which the tools use apart.
  const std::string label = Cp1251ToUtf8(r.points[1].label);
  EXPECT_EQ("Ответ: " + Cp1251ToUtf8(r.fields[1].answer) + ", Ключи: " + Cp1251ToUtf8(r.fields[1].key),
            label);
}

// Row() pads the answer field with '.', so these cases use full six-character fields.
INSTANTIATE_TEST_SUITE_P(
    Table, TaskPointTest,
    ::testing::Values(PointCase{"leading_spaces", "    12", "    12", "Ответ: 12, Ключи: 12", clGreen},
                      PointCase{"trailing_spaces", "12    ", "    12", "Ответ: 12, Ключи: 12", clGreen},
                      PointCase{"minus_then_spaces", "-3    ", "    -3", "Ответ: -3, Ключи: -3", clGreen},
                      PointCase{"fraction_then_spaces", "1.5   ", "    15", "Ответ: 1.5, Ключи: 15", clRed},
                      PointCase{"twelve_point_zero", "  12.0", "    12", "Ответ: 12.0, Ключи: 12", clGreen},
                      PointCase{"letters", "abc   ", "     5", "Ответ: abc, Ключи: 5", clRed},
                      PointCase{"letters_key_zero", "abc   ", "     0", "Ответ: abc, Ключи: 0", clGreen},
                      PointCase{"control_chars_trimmed", std::string("\t\x01 9\x1F ", 6), "    $9",
                                "Ответ: 9, Ключи: $9", clRed},  // the tab stops the scan: answer 0
                      PointCase{"hex_key", "   255", "   $FF", "Ответ: 255, Ключи: $FF", clGreen},
                      PointCase{"cyrillic_kept", "12\xEE\xEA  ", "    12", "Ответ: 12ок, Ключи: 12",
                                clGreen}));

struct FailureCase {
  const char* name;
  int line;  // record line to replace; -1 truncates the record to `text` lines
  std::string text;
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class AnalyseRecordFailure : public ::testing::TestWithParam<FailureCase> {};

// Each case spoils the good record in one place and expects the message for the first field that
// fails. The field is quoted untrimmed, so padding counts. A row that ends early gives an empty
// field: "    12    " has 10 characters and the key starts at column 18.
TEST_P(AnalyseRecordFailure, ReportsTheFirstFailingConversion) {
  const FailureCase& c = GetParam();
  std::vector<std::string> lines = GoodRecordLines();
  if (c.line < 0) {
    lines.resize(std::stoul(c.text));
  } else {
    lines[static_cast<std::size_t>(c.line)] = c.text;
  }
  try {
    AnalyseRecord(Join(lines), ',');
    FAIL() << "no error";
  } catch (const AnalysisError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// Within a row the key is converted before the time: in key_before_time both are bad and the
// message names the key. A key with trailing spaces is refused, although an answer may have them.
// The bytes EA EB FE F7 are Windows-1251 and must be quoted as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, AnalyseRecordFailure,
    ::testing::Values(
        FailureCase{"only_nine_lines", -1, "9", "'' is not a valid floating point value"},
        FailureCase{"only_ten_lines", -1, "10", "'' is not a valid floating point value"},
        FailureCase{"mean_with_full_stop", 9, "20.5", "'20.5' is not a valid floating point value"},
        FailureCase{"sd_bad", 10, "2,25 s", "'2,25 s' is not a valid floating point value"},
        FailureCase{"missing_task_rows", -1, "12", "'' is not a valid integer value"},
        FailureCase{"row_shorter_than_key", 12, "    12    ", "'' is not a valid integer value"},
        FailureCase{"key_trailing_space", 14, Row("    12", "12    ", "1"),
                    "'12    ' is not a valid integer value"},
        FailureCase{"row_shorter_than_time", 15, Row("1", "     1", ""),
                    "'' is not a valid floating point value"},
        FailureCase{"time_full_stop", 16, Row("1", "     1", "   12.500"),
                    "'   12.500' is not a valid floating point value"},
        FailureCase{"key_before_time", 13, Row("1", "    1x", "bad"),
                    "'    1x' is not a valid integer value"},
        FailureCase{"cyrillic_quoted_as_utf8", 12, Row("1", "\xEA\xEB\xFE\xF7  ", "1"),
                    "'ключ  ' is not a valid integer value"}));

TEST(AnalyseRecordFailureOrder, MeanIsCheckedBeforeDeviationAndTasks) {
  std::vector<std::string> lines = GoodRecordLines();
  // Three faults in one record; only the mean, the first value converted, may be reported.
  lines[9] = "bad";
  lines[10] = "worse";
  lines[12] = "";
  EXPECT_THROW(
      {
        try {
          AnalyseRecord(Join(lines), ',');
        } catch (const AnalysisError& e) {
          EXPECT_STREQ(e.what(), "'bad' is not a valid floating point value");
          // Thrown on so that EXPECT_THROW still sees the exception; swallowed here, it would
          // count as nothing thrown.
          throw;
        }
      },
      AnalysisError);
}

TEST(AnalyseRecordFailureOrder, EmptyRecordFailsAtTheMean) {
  try {
    // With no lines at all the mean reads as an empty field, the same error as for a record cut to
    // nine lines.
    AnalyseRecord(DecodeResultBytes("", "qjvxkzmwp"), ',');
    FAIL();
  } catch (const AnalysisError& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid floating point value");
  }
}

}  // namespace
}  // namespace telso::analysis
