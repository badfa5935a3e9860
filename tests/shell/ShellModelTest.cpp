// The windows' common part, without a window: states, proposed names, the
// error text, the hover caption and the overview's arrangement and stepping.
#include "core/analysis/SampleRecords.h"
#include "core/shell/ErrorMessage.h"
#include "core/shell/HoverCaption.h"
#include "core/shell/OverviewCsv.h"
#include "core/shell/OverviewTable.h"
#include "core/shell/ProposedFiles.h"
#include "core/shell/RecentRecords.h"
#include "core/shell/WindowPlacement.h"
#include "core/shell/WindowState.h"
#include "core/text/Utf8Path.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace telso::shell {
namespace {

// The five flags move in two independent groups. AboutConfirmed switches the first two on and the
// fifth off, and RecordApplied switches on the third and fourth. Neither call undoes what the
// other did.
TEST(WindowStateTest, OnlyTheAboutBoxEnablesDataAndOnlyARecordEnablesSave) {
  WindowState state;
  EXPECT_EQ(state.States(), (CommandStates{false, false, false, false, true}));
  state.RecordApplied();  // a record cannot come before Data, but would enable only Save
  EXPECT_EQ(state.States(), (CommandStates{false, false, true, true, true}));
  WindowState started;
  started.AboutConfirmed();
  EXPECT_EQ(started.States(), (CommandStates{true, true, false, false, false}));
  started.RecordApplied();
  // Confirming a second time must leave the two flags that the record switched on.
  started.AboutConfirmed();
  EXPECT_EQ(started.States(), (CommandStates{true, true, true, true, false}));
}

// Each result follows from the two arguments: the first flag is set when either argument is, the
// second is the opposite of the second argument, and the third is the opposite of the first.
TEST(WindowStateTest, TheWindowMenuGoesByWhatTheScreenShows) {
  EXPECT_EQ(WindowCommandsFor(false, false), (WindowCommands{false, true, true}));
  EXPECT_EQ(WindowCommandsFor(true, false), (WindowCommands{true, true, false}));
  EXPECT_EQ(WindowCommandsFor(false, true), (WindowCommands{true, false, true}));
  const ScreenRect screen{0, 0, 1024, 768};
  // The flag alone is not enough, since the rectangle must also cover the screen. With a 4 pixel
  // frame, -4 + 1032 = 1028 still reaches past 1024, while a height of 752 falls 16 short of 768.
  EXPECT_TRUE(IsShownMaximised(true, {0, 0, 1024, 768}, screen));
  EXPECT_TRUE(IsShownMaximised(true, {-4, -4, 1032, 776}, screen));  // a frame beyond the edges
  EXPECT_FALSE(IsShownMaximised(true, {0, 0, 1024, 752}, screen));   // no window manager did it
  // Covering the whole screen does not count either when the flag is off.
  EXPECT_FALSE(IsShownMaximised(false, {0, 0, 1024, 768}, screen));
}

struct SafeNameCase {
  const char* tag;
  const char* safe;
};
class SafeFileNameTest : public testing::TestWithParam<SafeNameCase> {};

// The tag becomes part of a file name, so a separator or a parent folder in it must not lead out
// of the folder the file is meant for.
TEST_P(SafeFileNameTest, KeepsTheNameInsideItsFolder) {
  EXPECT_EQ(SafeFileName(GetParam().tag), GetParam().safe);
}

// Replacement goes from left to right, and a pair of dots gives one underscore: "../../" becomes
// four, and "a...b" keeps its third dot. A single dot is replaced at the start, as in ".hidden".
// The control character U+0085 takes two bytes in UTF-8 but gives one underscore, while the
// no-break space U+00A0 stays. An empty tag stays empty.
INSTANTIATE_TEST_SUITE_P(Tags, SafeFileNameTest,
                         testing::Values(SafeNameCase{"OC-17 Иванов", "OC-17 Иванов"},
                                         SafeNameCase{"../../etc/x", "____etc_x"},
                                         SafeNameCase{"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
                                         SafeNameCase{".hidden", "_hidden"}, SafeNameCase{"a...b", "a_.b"},
                                         SafeNameCase{"tab\there\x7f", "tab_here_"},
                                         SafeNameCase{"c1\xc2\x85x \xc2\xa0y", "c1_x \xc2\xa0y"},
                                         SafeNameCase{"", ""}));

// The program's folder comes with its separator at the end, while the Data and Results folders
// come back without one. The suffix brings its own space and extension, so "OC-1" gives "OC-1
// OC.txt". The tag is made safe on the way: "a/b" becomes "a_b" and opens no subfolder.
TEST(ProposedFilesTest, EverySaveProposesTheResultsFolder) {
  const std::string dir = std::string("/opt/oc") + kPathSeparator;
  const std::string results = "/opt/oc" + std::string(1, kPathSeparator) + "Results";
  EXPECT_EQ(DataFolder(dir), "/opt/oc" + std::string(1, kPathSeparator) + "Data");
  EXPECT_EQ(ResultsFolder(dir), results);
  EXPECT_EQ(ProposedResultPath(dir, "OC-1", kAnalysisNameSuffix), results + kPathSeparator + "OC-1 OC.txt");
  EXPECT_EQ(ProposedResultPath(dir, "a/b", kChartNameSuffix), results + kPathSeparator + "a_b OC.gif");
  EXPECT_EQ(ProposedResultPath(dir, "x", kProtocolNameSuffix), results + kPathSeparator + "x OC.pdf");
  EXPECT_EQ(CannotCreateFileMessage(results + "/x OC.txt"), "Cannot create file " + results + "/x OC.txt");
}

// The GIF rule compares the extension exactly, so "a.GIF" gets a second one. The PDF rule ignores
// case and keeps "a.PDF". A partial match such as ".pd" counts as no extension.
TEST(ProposedFilesTest, ExtensionsAreAppendedByTheirOwnRule) {
  EXPECT_EQ(WithGifExtension("a.gif"), "a.gif");
  EXPECT_EQ(WithGifExtension("a.GIF"), "a.GIF.gif");
  EXPECT_EQ(WithGifExtension("a"), "a.gif");
  EXPECT_EQ(WithPdfExtension("a.PDF"), "a.PDF");
  EXPECT_EQ(WithPdfExtension("a.pd"), "a.pd.pdf");
}

// The folder loses its last separator except at the root, where "/" must remain. A bare name has
// an empty folder.
TEST(ProposedFilesTest, FolderAndNameOfAPath) {
  EXPECT_EQ(FolderOf("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(FileNameOf("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(FolderOf("/c.txt"), "/");
  EXPECT_EQ(FolderOf("c.txt"), "");
  EXPECT_EQ(FileNameOf("c.txt"), "c.txt");
}

// A full stop is added only where the message does not already end in one, and a tab is written
// out as \x09. Without a file the place stays empty, so there is no file line to show.
TEST(ErrorMessageTest, FullStopRuleAndPlaceLine) {
  EXPECT_EQ(ErrorMessageFor("Cannot open file", "/d/a.txt").text, "Cannot open file.");
  EXPECT_EQ(ErrorMessageFor("Cannot open file", "/d/a.txt").place, "Файл: /d/a.txt");
  EXPECT_EQ(ErrorMessageFor("Done.").text, "Done.");
  EXPECT_EQ(ErrorMessageFor("Done.").place, "");
  EXPECT_EQ(ErrorMessageFor("a\tb").text, "a\\x09b.");
}

// The first argument outweighs the second: when it is false the caption is kept, even with point 2
// given. An index of -1 stands for no point, and the result carries a real index only together
// with caPointLabel.
TEST(HoverCaptionTest, PointerDecidesTheBottomTitle) {
  EXPECT_EQ(CaptionAfterPointerMove(false, 2), (CaptionChange{caKeep, -1}));
  EXPECT_EQ(CaptionAfterPointerMove(true, -1), (CaptionChange{caAxisTitle, -1}));
  EXPECT_EQ(CaptionAfterPointerMove(true, 3), (CaptionChange{caPointLabel, 3}));
  // Applying a record brings the axis title back, so a label of the previous record's point does
  // not stay behind.
  EXPECT_EQ(CaptionAfterRecordApplied(), (CaptionChange{caAxisTitle, -1}));
}

// Makes a row that holds only a file and its error message, so the table can be tested without
// files on disk.
analysis::OverviewRow Failed(const char* file, const char* message) {
  return analysis::MakeFailedOverviewRow(std::string("/d/") + file, file, message);
}

TEST(OverviewTableTest, FilterIsTrimmedAndCountShowsBoth) {
  OverviewTable table(',');
  // The rows go in as b, a, c, so that the check of row 0 below can tell sorting from the order of
  // insertion.
  table.SetRows({Failed("b.txt", "Bad b"), Failed("a.txt", "Bad a"), Failed("c.cry", "Other")});
  EXPECT_EQ(table.CountText(), "Файлов: 3 из 3");
  EXPECT_EQ(table.CellText(0, analysis::ovFile), "a.txt");  // sorted by file at once
  // The match ignores case and looks at the message too: none of the file names contains "bad",
  // yet two rows remain. Row numbers from here on count the rows shown, not those that were set.
  table.SetFilter("  bad ");
  EXPECT_EQ(table.ShownCount(), 2U);
  EXPECT_EQ(table.CountText(), "Файлов: 2 из 3");
  // False asks for descending order, which puts b.txt before a.txt.
  table.SortBy(analysis::ovFile, false);
  EXPECT_EQ(table.ShownRow(0).file, "b.txt");
  // A failed row has no tag to show, so that column carries its error text, with the full stop
  // added.
  EXPECT_EQ(table.CellText(0, analysis::ovTag), "Bad b.");
  EXPECT_EQ(OverviewColumnTitle(analysis::ovExamination), "Обследование");
  // ovColumnCount lies past the last column and gets an empty title.
  EXPECT_EQ(OverviewColumnTitle(analysis::ovColumnCount), "");
}

struct StepCase {
  const char* opened;
  int step;
  int target;  // -1: none
  bool pastEnd;
};
class StepThroughTest : public testing::TestWithParam<StepCase> {};

// The target is an optional index into the list. The test turns a missing one into -1 so that a
// case can be written as plain numbers.
TEST_P(StepThroughTest, MovesWithinTheShownOrder) {
  const std::vector<std::string> files = {"/d/a", "/d/b", "/d/c"};
  const StepCase& c = GetParam();
  const StepOutcome outcome = StepThrough(files, c.opened, c.step);
  EXPECT_EQ(outcome.target ? static_cast<int>(*outcome.target) : -1, c.target);
  EXPECT_EQ(outcome.pastEnd, c.pastEnd);
}

// Steps do not wrap round: forward from the last file or back from the first gives no target and
// sets pastEnd. When the opened file is not in the list, or none is open, a step forward starts at
// index 0 and a step back at the last, here 2.
INSTANTIATE_TEST_SUITE_P(Steps, StepThroughTest,
                         testing::Values(StepCase{"/d/a", 1, 1, false}, StepCase{"/d/b", -1, 0, false},
                                         StepCase{"/d/c", 1, -1, true}, StepCase{"/d/a", -1, -1, true},
                                         StepCase{"/x", 1, 0, false}, StepCase{"", -1, 2, false}));

TEST(StepThroughTest, NothingToStepToInAnEmptyList) {
  EXPECT_EQ(StepThrough({}, "", 1).target, std::nullopt);
  EXPECT_TRUE(StepThrough({}, "", -1).pastEnd);
}

// Ten openings leave records 9 down to 2. Opening 5 again moves it to the front instead of adding
// a second entry, giving 5, 9, 8, 7, 6, 4, 3, 2, so nothing more drops off the end.
TEST(RecentRecordsTest, NewestFirstOnceEachAndShort) {
  RecentRecords recent;
  for (int i = 0; i < 10; ++i) recent.Opened("/d/" + std::to_string(i) + ".txt", "OC-" + std::to_string(i));
  recent.Opened("/d/5.txt", "OC-5");
  ASSERT_EQ(recent.Records().size(), RecentRecords::kLongest);
  EXPECT_EQ(recent.Records()[0], (RecentRecord{"/d/5.txt", "OC-5"}));
  EXPECT_EQ(recent.Records()[1].path, "/d/9.txt");
  EXPECT_EQ(recent.Records().back().path, "/d/2.txt");
  // In a menu caption a single ampersand marks the shortcut key, so those in the tag and the file
  // name are doubled to show as text. The number is the index plus one. The two-digit 10 gets no
  // shortcut, and an empty tag takes its dash away with it.
  EXPECT_EQ(RecentRecordCaption(0, {"/d/a&b.txt", "T&1"}), "&1 T&&1 — a&&b.txt");
  EXPECT_EQ(RecentRecordCaption(9, {"/d/x.txt", ""}), "10 x.txt");
}

// The arguments are the current row, if there is one, and the number of rows shown. A current row
// outside that number falls back to row 0, and an empty table opens nothing.
TEST(OverviewTableTest, EnterInTheFilterOpensTheCurrentOrTheFirstRow) {
  EXPECT_EQ(RowForEnter(2, 3), std::optional<std::size_t>(2));
  EXPECT_EQ(RowForEnter(std::nullopt, 3), std::optional<std::size_t>(0));
  EXPECT_EQ(RowForEnter(5, 3), std::optional<std::size_t>(0));  // a row filtered away
  EXPECT_EQ(RowForEnter(std::nullopt, 0), std::nullopt);
  // The notice depends on the direction of the step: forward ends at the last file, back at the
  // first.
  EXPECT_EQ(EndNotice(1), kLastFileNotice);
  EXPECT_EQ(EndNotice(-1), kFirstFileNotice);
}

struct PlacementCase {
  const char* name;
  ScreenRect over, screen;
  int width, height;
  ScreenRect placed;
};
// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }
class PlacedOverTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacedOverTest, CentredButWholeOnTheScreen) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(PlacedOver(c.over, c.screen, c.width, c.height), c.placed);
}

// A rectangle is x, y, width, height. Centred: (1920 - 1200) / 2 = 360 and (1080 - 560) / 2 = 260.
// Pushed in: 1200 does not fit in 1024, so the width becomes 921, nine tenths rounded down, at x =
// 51; y = (750 - 560) / 2 = 95 comes from the window beneath, not the screen. Other screen:
// centring gives x = 1900 - 100 = 1800, which is moved to the screen's left edge at 1920.
INSTANTIATE_TEST_SUITE_P(
    Windows, PlacedOverTest,
    testing::Values(
        PlacementCase{"centred", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1200, 560, {360, 260, 1200, 560}},
        // No window manager: the main window at the origin, smaller than the new one.
        PlacementCase{"pushed in", {0, 0, 1024, 750}, {0, 0, 1024, 768}, 1200, 560, {51, 95, 921, 560}},
        PlacementCase{
            "other screen", {1900, 100, 400, 300}, {1920, 0, 1280, 1024}, 600, 400, {1920, 50, 600, 400}}));

// A Data folder of the sample records, two copies under a subfolder, a file
// that fails and one that is no result file.
class DataFolderTest : public testing::Test {
 protected:
  DataFolderTest() {
    std::filesystem::create_directories(data() / "b");
    analysis::WriteSampleResultFiles(data(), kKey);
    // The copies hold the bytes of a real sample, so they read as records. Their names, 2 and 10,
    // sort differently as numbers and as bytes, which the two tests below rely on.
    const std::string bytes = analysis::MakeSampleResultFiles(kKey).at(0).bytes;
    Write(data() / "b" / "2.txt", bytes);
    Write(data() / "b" / "10.txt", bytes);
    Write(data() / "bad.txt", "x");
    // The content is a good record, so only the extension can keep this file out.
    Write(data() / "picture.gif", bytes);
  }
  static void Write(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written before a
    // test reads the file.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::filesystem::path data() const { return root_ / "Data"; }

  static constexpr std::string_view kKey = "qjvxkzmwp";
  test_support::TempDir temp_;
  // Must stay below temp_, since members are initialised in the order of declaration and this one
  // copies its path.
  std::filesystem::path root_ = temp_.path();
};

// Digits compare as numbers, so 2 comes before 10, and case is ignored, so "bad" comes before
// "OC". The files are not read for this: bad.txt is listed although it holds no record.
TEST_F(DataFolderTest, StepsGoByTheNamesAsTheOverviewFirstSortsThem) {
  std::vector<std::string> names;
  for (const auto& file : FilesInNameOrder(data())) {
    names.push_back(file.lexically_relative(data()).generic_string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"b/2.txt", "b/10.txt", "bad.txt", "OC-2026-0001.txt",
                                             "OC-2026-0002.txt", "OC-2026-0003.txt", "OC-2026-0004.cry"}));
}

TEST_F(DataFolderTest, TheCsvHasARowForEachRecordThatReadsInPathOrder) {
  const std::string csv = OverviewCsv(text::Utf8FromPath(data()), kKey, ',');
  ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
  std::size_t rows = 0;
  // Each row ends in CR LF, so counting the line ends counts the rows, the header included.
  for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++rows;
  EXPECT_EQ(rows, 1U + 4U + 2U);  // the header, the samples, the two copies
  EXPECT_EQ(csv.find("bad.txt"), std::string::npos);
  EXPECT_EQ(csv.find("picture.gif"), std::string::npos);
  const std::size_t first = csv.find("OC-2026-0001.txt");
  const std::size_t ten = csv.find(text::Utf8FromPath(data() / "b" / "10.txt"));
  const std::size_t two = csv.find(text::Utf8FromPath(data() / "b" / "2.txt"));
  // A missing path would give npos, the largest value, and the comparison with the first sample
  // would then pass for nothing.
  ASSERT_NE(ten, std::string::npos);
  // Here "O" (0x4F) comes before "b" (0x62) and "10" before "2", the reverse of the stepping order
  // above.
  EXPECT_LT(first, ten);  // byte order of the paths, as the command-line tool lists them
  EXPECT_LT(ten, two);
  EXPECT_EQ(WithCsvExtension("a"), "a.csv");
  EXPECT_EQ(WithCsvExtension("a.CSV"), "a.CSV");
  EXPECT_EQ(ProposedOverviewCsvPath(std::string("/p") + kPathSeparator),
            std::string("/p") + kPathSeparator + "Results" + kPathSeparator + "Обзор данных.csv");
}

}  // namespace
}  // namespace telso::shell
