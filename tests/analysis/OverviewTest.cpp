/*
 * Checks how records become overview rows and how these are shown, sorted, filtered and collected
 * from folders. Sample values are written into a small plain record, AnalyseRecord reads it, and
 * MakeOverviewRow turns the outcome into a row for the cell, ordering and text table tests.
 * ArrangeOverview returns indices into the rows and does not hand back rows, so the tests
 * translate them into file names. The folder test works on real files in a temporary folder, and
 * the date test fills its rows by hand.
 */
#include "core/analysis/Overview.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/ResultFolder.h"
#include "core/text/Cp1251.h"
#include "tests/support/GoodRecord.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace telso::analysis {
namespace {

using text::Utf8ToCp1251;

using test_support::TaskFields;

// Numbers are kept as texts with a decimal comma, since they go into the record as they stand and
// are read with ','.
struct Subject {
  const char* tag;
  const char* subject;  // UTF-8
  const char* mean;
  const char* sd;
  int wrong;  // the last `wrong` tasks get a wrong answer
  const char* firstTime;
};

AnalysisResult Analysed(const Subject& s) {
  std::string text;
  const std::vector<std::string> lines = {"head", Utf8ToCp1251(s.subject),
                                          s.tag,  "",
                                          "4",    "5",
                                          "6",    Utf8ToCp1251(std::string("Обследование ") + s.tag),
                                          "",     s.mean,
                                          s.sd,   "tasks"};
  for (const auto& line : lines) text += line + "\r\n";
  for (int task = 1; task <= kTaskCount; ++task) {
    // With five tasks and `wrong` = 2, tasks 4 and 5 satisfy task > 3.
    const bool wrong = task > kTaskCount - s.wrong;
    // The first two fields differ in a wrong task. Only task 1 has a time of its own; the others
    // share 2,5.
    text += TaskFields("    10", wrong ? "    11" : "    10", task == 1 ? s.firstTime : "2,5") + "\r\n";
  }
  // The text was not scrambled, so it goes straight to the record reader.
  return AnalyseRecord(text, ',');
}

// Rows in their own order (as found): b, A, c, failing, d.
std::vector<OverviewRow> SampleRows() {
  // The values are picked to tell orderings apart: OC-10 against OC-2 for digits, 12 against 9,5
  // for numbers, and two equal means for ties.
  const Subject subjects[] = {
      {"OC-10", "Борисов", "9,5", "1", 2, "100"},
      {"OC-2", "анисимова", "12", "0,5", 0, "7,25"},
      {"OC-1", "Ёлкин", "10,25", "3", 5, "30"},
      {"OC-3", "Воронов", "9,5", "2", 1, "0"},
  };
  std::vector<OverviewRow> rows;
  rows.push_back(MakeOverviewRow("/d/b.txt", "b.txt", Analysed(subjects[0])));
  rows.push_back(MakeOverviewRow("/d/A.TXT", "A.TXT", Analysed(subjects[1])));
  rows.push_back(MakeOverviewRow("/d/c.cry", "c.cry", Analysed(subjects[2])));
  // Placed before the last row on purpose, so that a failing row sorted to the end has really
  // moved. From here on row and subject indices differ: subjects[3] is row 4.
  rows.push_back(MakeFailedOverviewRow("/d/e.txt", "e.txt", "'' is not a valid floating point value"));
  rows.push_back(MakeOverviewRow("/d/d.txt", "d.txt", Analysed(subjects[3])));
  return rows;
}

// The order may be shorter than the rows when a filter has left some out.
std::vector<std::string> Files(const std::vector<OverviewRow>& rows, const std::vector<std::size_t>& order) {
  std::vector<std::string> files;
  for (const std::size_t i : order) files.push_back(rows[i].file);
  return files;
}

TEST(OverviewRowTest, TakesTheValuesFromTheAnalysis) {
  const OverviewRow row = SampleRows()[0];
  EXPECT_EQ(row.tag, "OC-10");
  EXPECT_EQ(row.subject, "Борисов");
  EXPECT_EQ(row.examination, "Обследование OC-10");
  EXPECT_EQ(row.mean, 9.5);
  EXPECT_EQ(row.sd, 1);
  EXPECT_EQ(row.wrong, 2);
  EXPECT_EQ(row.times, (std::array<double, kTaskCount>{100, 2.5, 2.5, 2.5, 2.5}));
  EXPECT_FALSE(row.failed);

  const std::vector<std::string> cells = {
      "b.txt", "OC-10", "Борисов", "Обследование OC-10", "9,5", "1", "2", "100", "2,5", "2,5", "2,5", "2,5"};
  // Whole numbers are shown without decimals ("1", not "1,0"), and the separator passed in appears
  // in the others.
  for (int c = 0; c < ovColumnCount; ++c) EXPECT_EQ(OverviewCellText(row, c, ','), cells[c]) << c;

  const OverviewRow failed = SampleRows()[3];
  EXPECT_TRUE(failed.failed);
  EXPECT_EQ(OverviewCellText(failed, ovFile, ','), "e.txt");
  // The tag cell carries the message of a failed row, with a full stop added.
  EXPECT_EQ(OverviewCellText(failed, ovTag, ','), "'' is not a valid floating point value.");
  // Starting at ovSubject relies on the file and tag columns coming first.
  for (int c = ovSubject; c < ovColumnCount; ++c) EXPECT_EQ(OverviewCellText(failed, c, ','), "") << c;
}

// The order is given as column, ascending or not, and filter text; an empty filter keeps all rows.
struct OrderCase {
  OverviewOrder order;
  std::vector<std::string> files;
};

class ArrangeOverviewTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ArrangeOverviewTest, SortsAndFilters) {
  const std::vector<OverviewRow> rows = SampleRows();
  EXPECT_EQ(Files(rows, ArrangeOverview(rows, GetParam().order, ',')), GetParam().files);
}

// Descending is not ascending read backwards: for the mean, b and d tie at 9,5 and stand in that
// order both ways, and the failing row stays last. The filter looks for a part of a cell, so
// "oc-1" finds OC-1 and OC-10, and it works on columns other than the one sorted by.
INSTANTIATE_TEST_SUITE_P(Orders, ArrangeOverviewTest,
                         ::testing::Values(
                             // Names without regard to letter case; the failing file keeps its place by name.
                             OrderCase{{ovFile, true, ""}, {"A.TXT", "b.txt", "c.cry", "d.txt", "e.txt"}},
                             OrderCase{{ovFile, false, ""}, {"e.txt", "d.txt", "c.cry", "b.txt", "A.TXT"}},
                             // Digit runs as numbers: OC-2 before OC-10; the failing file last either way.
                             OrderCase{{ovTag, true, ""}, {"c.cry", "A.TXT", "d.txt", "b.txt", "e.txt"}},
                             OrderCase{{ovTag, false, ""}, {"b.txt", "d.txt", "A.TXT", "c.cry", "e.txt"}},
                             // Cyrillic without regard to case (а < Б < В); Ё folded to ё sorts after я.
                             OrderCase{{ovSubject, true, ""}, {"A.TXT", "b.txt", "d.txt", "c.cry", "e.txt"}},
                             // Numbers as numbers (9,5 < 10,25 < 12); ties keep the rows' own order.
                             OrderCase{{ovMean, true, ""}, {"b.txt", "d.txt", "c.cry", "A.TXT", "e.txt"}},
                             OrderCase{{ovMean, false, ""}, {"A.TXT", "c.cry", "b.txt", "d.txt", "e.txt"}},
                             OrderCase{{ovWrong, false, ""}, {"c.cry", "b.txt", "d.txt", "A.TXT", "e.txt"}},
                             OrderCase{{ovTime1, true, ""}, {"d.txt", "A.TXT", "c.cry", "b.txt", "e.txt"}},
                             // The filter: any cell, letter case aside, numbers as shown, messages too.
                             OrderCase{{ovFile, true, "ВОРОНОВ"}, {"d.txt"}},
                             OrderCase{{ovFile, true, "ёлк"}, {"c.cry"}},
                             OrderCase{{ovFile, true, "oc-1"}, {"b.txt", "c.cry"}},
                             OrderCase{{ovMean, true, "9,5"}, {"b.txt", "d.txt"}},
                             OrderCase{{ovFile, true, "floating"}, {"e.txt"}},
                             OrderCase{{ovFile, true, "txt"}, {"A.TXT", "b.txt", "d.txt", "e.txt"}},
                             OrderCase{{ovFile, true, "nothing like it"}, {}}));

TEST(OverviewTextTableTest, AlignsByDisplayWidthAndPutsMessagesInPlaceOfValues) {
  const std::vector<OverviewRow> all = SampleRows();
  std::vector<OverviewRow> rows = {all[1], all[3]};
  // Escaped, the tab takes four columns, so the cell is 9 + 4 + 1 = 14 wide and sets the width of
  // its column. The long message in the failing row does not widen the tag column.
  rows[0].subject = "анисимова\tx";  // a tab would break the columns
  const std::string table = OverviewTextTable(rows, {0, 1}, ',');
  EXPECT_EQ(
      table,
      "file   tag   subject         examination        mean   sd  wrong  time1  time2  time3  time4  time5\n"
      "A.TXT  OC-2  анисимова\\x09x  Обследование OC-2    12  0,5      0   7,25    2,5    2,5    2,5    2,5\n"
      "e.txt  '' is not a valid floating point value.\n");
  // Width is neither bytes nor code points: two Cyrillic letters take four bytes but two columns,
  // two ideographs take four columns, and a combining accent adds none to its letter.
  EXPECT_EQ(DisplayWidth("Ёж"), 2u);
  EXPECT_EQ(DisplayWidth("日本"), 4u);
  EXPECT_EQ(DisplayWidth("e\xCC\x81"), 1u);
}

TEST(ResultFolderTest, FindsResultFilesInAnyLetterCaseInSubfoldersSorted) {
  const telso::test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "group" / "deep");
  // "scry" is expected in the result although it has no dot, while "txt", "notes.text" and
  // "group/.txt.bak" are not.
  for (const char* name : {"b.txt", "A.TXT", "x.Cry", "scry", "group/deep/z.tXt", "group/c.CRY", "notes.text",
                           "picture.gif", "txt", "group/.txt.bak"}) {
    dir.Write(name, "x");
  }
  std::filesystem::create_directories(dir.path() / "folder.txt");  // a folder is no file
  std::vector<std::string> names;
  for (const FoundFile& found : FindResultFiles(dir.path())) {
    EXPECT_FALSE(found.error);
    names.push_back(found.path.lexically_relative(dir.path()).generic_string());  // "/" on Windows too
  }
  // The whole relative path is sorted, so the files of "group" stand between b.txt and scry.
  EXPECT_EQ(names,
            (std::vector<std::string>{"A.TXT", "b.txt", "group/c.CRY", "group/deep/z.tXt", "scry", "x.Cry"}));
  // A folder that does not exist gives an empty list and no exception.
  EXPECT_TRUE(FindResultFiles(dir.path() / "missing").empty());

  // Named files are taken whatever their names, a file found twice once.
  const std::vector<FoundFile> given =
      CollectResultFiles({(dir.path() / "notes.text").string(), (dir.path() / "group").string(),
                          (dir.path() / "group" / "c.CRY").string()});
  // ASSERT stops the test here, because indexing a shorter list below would read past its end.
  ASSERT_EQ(given.size(), 3u);
  // The result is sorted and does not follow the arguments: notes.text was named first and comes
  // last. c.CRY was reached both through its folder and by name.
  EXPECT_EQ(given[0].path, dir.path() / "group" / "c.CRY");
  EXPECT_EQ(given[1].path, dir.path() / "group" / "deep" / "z.tXt");
  EXPECT_EQ(given[2].path, dir.path() / "notes.text");
}

TEST(OverviewDatesTest, ExaminationsSortByTheirDateAndNumbersCanShowFixedDecimals) {
  // The parts run from year to minute, so comparing two arrays from the front compares the moments
  // in time.
  EXPECT_EQ(FirstDateIn("Обследование 14.12.2026 10:42, длительность 2 мин"),
            (std::array<int, 5>{2026, 12, 14, 10, 42}));
  // One-digit days and months are accepted, and a missing time counts as 00:00.
  EXPECT_EQ(FirstDateIn("от 3.1.2027"), (std::array<int, 5>{2027, 1, 3, 0, 0}));
  // Neither "12.5" nor "1.2.3" passes for a date, and a day of 32 is refused instead of being
  // carried into the next month.
  EXPECT_EQ(FirstDateIn("12.5 и 1.2.3"), std::nullopt);
  EXPECT_EQ(FirstDateIn("32.01.2026"), std::nullopt);

  std::vector<OverviewRow> rows(4);
  const char* lines[] = {"Обследование 02.01.2027 09:00", "Обследование 15.12.2026 14:37", "без даты",
                         "Обследование 15.12.2026 09:05"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].file = std::to_string(i);
    rows[i].examination = lines[i];
  }
  // As text, "02.01.2027" would come first; by date it follows both examinations of December 2026,
  // of which 09:05 precedes 14:37. The row without a date goes last.
  EXPECT_EQ(ArrangeOverview(rows, {ovExamination, true, ""}, ','), (std::vector<std::size_t>{3, 1, 0, 2}));

  rows[0].mean = 13.7;
  rows[0].times[0] = 27;
  // The last argument fixes the number of decimals; without it 13.7 is shown as "13,7".
  EXPECT_EQ(OverviewCellText(rows[0], ovMean, ',', 2), "13,70");
  EXPECT_EQ(OverviewCellText(rows[0], ovTime1, ',', 2), "27,00");
  EXPECT_EQ(OverviewCellText(rows[0], ovMean, ','), "13,7");
  // The filter compares with the text as shown, so "13,70" is found because the same two decimals
  // are passed here.
  EXPECT_EQ(ArrangeOverview(rows, {ovFile, true, "13,70"}, ',', 2), (std::vector<std::size_t>{0}));
}

}  // namespace
}  // namespace telso::analysis
