// telso-oc-cli chart and batch, run as the built program on the sample
// records (decimal commas) without a display.
#include "GifTestSupport.h"

#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"
#include "core/text/Cp1251.h"
#include "qt/chart/LineChart.h"
#include "qt/export/ChartFill.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using telso::testing::DecodeGif;
using telso::testing::HasSnapshotLayout;
using telso::testing::ReadBytes;

// Test records are made by decoding a sample's plain text, changing chosen lines and scrambling it
// again with one shared key, then written into a temporary folder. The program is started there
// through the shell, and a test judges it by its exit code, its stderr and the files it leaves.
// GIFs are decoded and their pixels counted or compared, while reports are checked against an
// analysis done inside the test process. Exit code 0 stands for success, 1 for a run in which
// something failed and 2 for wrong arguments.
constexpr std::string_view kKey = "qjvxkzmwp";
const fs::path kMonochromeText = fs::path(__FILE__).parent_path() / "MonochromeText.conf";

std::string ReadText(const fs::path& file) {
  const auto bytes = ReadBytes(file);
  return {bytes.begin(), bytes.end()};
}

// The folders above the file are made first, because opening a stream does not create them. The
// stream is a temporary, so it is flushed and closed at the end of its statement, before a program
// started later reads the file.
void WriteText(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// The commands go through a shell, so a word is put in single quotes, where the shell expands
// nothing. A single quote cannot stand inside such quotes: it closes them, is added escaped, and
// opens them again, so a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Text after the last separator counts as a line only if it is not empty: "a\n" gives one line,
// "a\n\nb" gives three with an empty one in the middle, and empty text gives none. The separator
// must not be empty, or the search position would not advance.
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n") {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size()) {
    lines.push_back(text.substr(from, at - from));
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// The record's plain lines with one line replaced, scrambled again.
std::string WithLine(const std::string& plain, std::size_t index, const std::string& line) {
  std::vector<std::string> lines = Lines(plain, "\r\n");
  lines.at(index) = line;
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  const std::string bytes = telso::analysis::ScrambleText(text, kKey);
  // Without this check, a replacement that the scrambling cannot carry would look like a fault of
  // the program under test. A mismatch is recorded, but the bytes are still returned.
  EXPECT_EQ(telso::analysis::DecodeResultBytes(bytes, kKey), text) << "fixture does not round-trip";
  return bytes;
}

// The record with full stops for decimal commas in its numbers (mean, SD
// and the task rows), scrambled again.
std::string WithDecimalStops(const std::string& plain) {
  std::vector<std::string> lines = Lines(plain, "\r\n");
  // Only these lines are touched, so a comma in the subject or another text line stays. Index 11,
  // between the SD and the first task row, is included in the range.
  for (std::size_t i = 9; i <= 16; ++i) std::replace(lines.at(i).begin(), lines.at(i).end(), ',', '.');
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return telso::analysis::ScrambleText(text, kKey);
}

// The expected report comes from the same analysis, run in this process on unscrambled text with
// the decimal comma. It therefore checks what batch writes to the file, not whether the analysis
// is right.
std::string ReportOf(const std::string& plain) {
  const auto result = telso::analysis::AnalyseRecord(plain, ',');
  std::string bytes;
  for (const auto& line : result.report) bytes += line + "\r\n";
  return bytes;
}

class ChartCliTest : public ::testing::Test {
 protected:
  void SetUp() override { samples_ = telso::analysis::MakeSampleResultFiles(kKey); }

  struct Run {
    // The -1 is kept when the shell itself did not end by exiting, and it matches none of the
    // codes that the tests expect.
    int exitCode = -1;
    std::string err;
  };

  // Without a display, in the C locale, from the test's folder; `environment`
  // holds more NAME=value words for the program.
  Run RunCli(const std::vector<std::string>& args, const std::string& environment = {}) {
    // The environment words are inserted unquoted so that the shell splits them; a caller must
    // quote a value that may hold blanks. They follow LC_ALL=C and precede the program, where env
    // takes them as assignments.
    std::string command = "cd " + Quote(dir_.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " +
                          "-u QT_QPA_PLATFORM LC_ALL=C " + environment + " " + Quote(TELSO_CLI_PATH);
    for (const auto& a : args) command += " " + Quote(a);
    // Standard output is thrown away, and stderr goes to a file named err in the test's folder,
    // which the next run overwrites. Tests that count output files therefore count in a subfolder.
    command += " >/dev/null 2>" + Quote((dir_ / "err").string());
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir_ / "err")};
  }

  fs::path WriteSample(std::size_t index, const fs::path& relative) {
    WriteText(dir_ / relative, samples_.at(index).bytes);
    return relative;
  }

  // The order of these members matters: dir_ is initialised from temp_, and members are
  // initialised in the order of their declaration.
  telso::test_support::TempDir temp_;
  fs::path dir_ = temp_.path();
  std::vector<telso::analysis::SampleFile> samples_;
};

int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    // The comparison adds 0 or 1. It covers the whole QRgb value, alpha included, so a colour made
    // with qRgb matches opaque pixels only.
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
  }
  return count;
}

TEST_F(ChartCliTest, ChartDrawsTheRecordAsAGifOfTheWindowsChartSize) {
  // The second sample has one wrong answer: green and red markers.
  WriteSample(1, "in/record.txt");
  const Run run = RunCli(
      {"chart", "--key", std::string(kKey), "--decimal-separator", ",", "in/record.txt", "-o", "chart.gif"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto bytes = ReadBytes(dir_ / "chart.gif");
  EXPECT_TRUE(HasSnapshotLayout(bytes, 1023, 369));
  const auto decoded = DecodeGif(bytes);
  ASSERT_EQ(decoded.error, "");
  const QImage& image = decoded.image;
  // The limits are lower bounds, since titles, labels and lines add pixels of their own. For 1023
  // x 369 more than 125829 pixels must be white, and four full 7 x 7 markers make 196 green ones.
  EXPECT_GT(CountPixels(image, qRgb(255, 255, 255)), image.width() * image.height() / 3);
  EXPECT_GE(CountPixels(image, qRgb(0, 128, 0)), 4 * 7 * 7);  // four green markers
  EXPECT_GE(CountPixels(image, qRgb(255, 0, 0)), 7 * 7);      // one red marker
  EXPECT_GT(CountPixels(image, qRgb(0, 0, 255)), 100);        // the mean line and the titles
}

// One record written with decimal commas and with full stops, each read
// with its own separator: the charts differ in the left axis labels alone.
// Text is drawn without anti-aliasing, so that the chart has few enough
// colours for the GIF to keep every pixel.
TEST_F(ChartCliTest, ChartLabelsTheLeftAxisWithTheSeparatorItReadsWith) {
  WriteSample(1, "commas.txt");
  const std::string stops = WithDecimalStops(samples_[1].plain);
  WriteText(dir_ / "stops.txt", stops);
  const auto withCommas = telso::analysis::AnalyseRecord(samples_[1].plain, ',');
  const auto withStops = telso::analysis::AnalyseRecord(telso::analysis::DecodeResultBytes(stops, kKey), '.');
  for (int i = 0; i < telso::analysis::kTaskCount; ++i) {
    // Equal task times in both readings are a precondition: if they differed, the curves would
    // differ too and the comparison of the charts would prove nothing about the labels.
    ASSERT_EQ(withStops.points[i].y, withCommas.points[i].y) << "fixture: task " << i + 1;
  }

  for (const char* separator : {",", "."}) {
    const std::string input = *separator == ',' ? "commas.txt" : "stops.txt";
    // The two runs differ in the input file and the separator, while both get the same font
    // configuration through the environment. Its path is quoted because RunCli passes these words
    // on as they are.
    const Run run = RunCli(
        {"chart", "--key", std::string(kKey), "--decimal-separator", separator, input, "-o", input + ".gif"},
        "FONTCONFIG_FILE=" + Quote(kMonochromeText.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  const auto commaChart = DecodeGif(ReadBytes(dir_ / "commas.txt.gif"));
  const auto stopChart = DecodeGif(ReadBytes(dir_ / "stops.txt.gif"));
  ASSERT_EQ(commaChart.error, "");
  ASSERT_EQ(stopChart.error, "");
  // The loops below read both images with the coordinates of the first, so unequal sizes must end
  // the test here.
  ASSERT_EQ(commaChart.image.size(), stopChart.image.size());

  // The same chart is built again in this process just to learn where its plot area lies. It is
  // filled and given the size of the GIF before the rectangle is asked for, so that the position
  // belongs to the same picture.
  telso::chart::LineChart chart;
  telso::exporting::SetUpChart5sec(chart);
  telso::exporting::FillChart5sec(chart, withCommas, ',');
  chart.resize(commaChart.image.size());
  const int labelsRight = chart.PlotRect().left() - telso::chart::kTickLength;
  int differences = 0;
  for (int y = 0; y < commaChart.image.height(); ++y) {
    for (int x = 0; x < commaChart.image.width(); ++x) {
      if (commaChart.image.pixel(x, y) == stopChart.image.pixel(x, y)) continue;
      ++differences;
      // Pixels left of the tick marks may differ; the first differing pixel further right ends the
      // test, which avoids a message for each one.
      ASSERT_LT(x, labelsRight) << "at " << x << "," << y;
    }
  }
  // Two identical charts would pass the loop above, so at least one label pixel must differ to
  // show that the separator reached the axis.
  EXPECT_GT(differences, 0);
}

TEST_F(ChartCliTest, ChartTakesTheSizeAndReportsFailuresAsTheWindowDoes) {
  WriteSample(0, "a.txt");
  Run run = RunCli({"chart", "--key", std::string(kKey), "--decimal-separator", ",", "--size", "320x200",
                    "a.txt", "-o", "small.gif"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(HasSnapshotLayout(ReadBytes(dir_ / "small.gif"), 320, 200));

  // The output folder does not exist, and the program must neither create it nor succeed. The
  // argument is relative, but the message is expected to give the full path.
  run = RunCli(
      {"chart", "--key", std::string(kKey), "--decimal-separator", ",", "a.txt", "-o", "missing/x.gif"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Cannot create file " + (dir_ / "missing/x.gif").string() + ".\n"),
            std::string::npos)
      << run.err;
  // The message names the file being written, not the record that was read.
  EXPECT_EQ(run.err.find("Файл: "), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "missing"));

  run = RunCli({"chart", "--key", std::string(kKey), "nothing.txt", "-o", "x.gif"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Cannot open file " + (dir_ / "nothing.txt").string()), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(".\nТакого файла нет.\n"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "x.gif"));

  // The sizes cover a zero side, a missing height, a missing separator, a third number, a negative
  // side and a side that is too large. The record exists, so code 2 shows that the size was
  // refused as an argument, whereas a failed run gives 1.
  for (const char* size : {"0x10", "10x", "10", "10x10x", "-5x10", "99999x10"}) {
    run = RunCli({"chart", "--size", size, "a.txt", "-o", "x.gif"});
    EXPECT_EQ(run.exitCode, 2) << size;
  }
  // The output name is required: leaving out -o is a usage error too.
  EXPECT_EQ(RunCli({"chart", "a.txt"}).exitCode, 2);
}

TEST_F(ChartCliTest, AChartTooLargeForTheMemoryIsOutOfMemory) {
  WriteSample(0, "a.txt");
  // 16384 x 16384 pixels take 1 GiB, more than the run may have.
  const std::string command = "ulimit -v 1000000 && cd " + Quote(dir_.string()) +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C " +
                              Quote(TELSO_CLI_PATH) + " chart --key " + std::string(kKey) +
                              " --decimal-separator , --size 16384x16384 a.txt -o big.gif >/dev/null 2>" +
                              Quote((dir_ / "err").string());
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadText(dir_ / "err");
  EXPECT_NE(err.find("Out of memory.\nФайл: " + (dir_ / "a.txt").string() + "\n"), std::string::npos) << err;
  // The failure must be reported as lack of memory, with the record's name, and not as an error of
  // the GIF encoding.
  EXPECT_EQ(err.find("GIF"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir_ / "big.gif"));
}

TEST_F(ChartCliTest, BatchProgressAndMessagesCannotActOnTheTerminal) {
  // The control characters come in two ways, through the file name and through the mean line that
  // the error message quotes. A raw line feed in the name would also break the progress line in
  // two.
  WriteText(dir_ / "in/a\x1B]0;title\x07\nb.txt", WithLine(samples_[1].plain, 9, "\x1B[2J"));
  const Run run =
      RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "-o", "out", "in"});
  EXPECT_EQ(run.exitCode, 1);
  // Only the end of stderr is compared, so notices printed before the first progress line do no
  // harm.
  EXPECT_TRUE(run.err.ends_with(
      "[1/1] in/a\\x1B]0;title\\x07\\x0Ab.txt\n"
      "in/a\\x1B]0;title\\x07\\x0Ab.txt: '\\x1B[2J' is not a valid floating point value.\n"))
      << run.err;
}

TEST_F(ChartCliTest, BatchNumbersDuplicateTagsReportsFailuresAndGoesOn) {
  WriteSample(0, "in/OC-2026-0001.txt");
  WriteSample(1, "in/OC-2026-0002.txt");
  WriteSample(2, "in/OC-2026-0003.txt");
  WriteSample(3, "in/OC-2026-0004.cry");
  // The tag of the first sample again, with a subject that needs CSV quoting.
  const std::string quotedSubject = telso::text::Utf8ToCp1251("5. Петров; \"Пётр\"");
  WriteText(dir_ / "in/other/record.dat", WithLine(samples_[0].plain, 1, quotedSubject));
  // A mean that is not a number.
  WriteText(dir_ / "in/sub/bad.txt", WithLine(samples_[1].plain, 9, "abc"));
  // The second sample once more, under a name of the other letter case.
  WriteSample(1, "in/sub/dup.CRY");
  WriteText(dir_ / "in/sub/notes.md", "not a result file");
  // Already in the output folder: never overwritten.
  WriteText(dir_ / "out/OC-2026-0003 OC.gif", "mine");

  // The last argument names a file that also lies in the given folder. It must be processed once,
  // which is why the progress counts seven files and not eight; notes.md is not counted at all.
  const Run run = RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "--csv",
                          "table.csv", "-o", "out", "in", "in/other/record.dat"});
  EXPECT_EQ(run.exitCode, 1);

  std::vector<std::string> progress;
  for (const auto& line : Lines(run.err)) {
    if (line.starts_with("[")) progress.push_back(line);
  }
  const std::vector<std::string> expectedProgress = {"[1/7] in/OC-2026-0001.txt", "[2/7] in/OC-2026-0002.txt",
                                                     "[3/7] in/OC-2026-0003.txt", "[4/7] in/OC-2026-0004.cry",
                                                     "[5/7] in/other/record.dat", "[6/7] in/sub/bad.txt",
                                                     "[7/7] in/sub/dup.CRY"};
  EXPECT_EQ(progress, expectedProgress) << run.err;
  EXPECT_NE(run.err.find("in/sub/bad.txt: 'abc' is not a valid floating point value.\n"), std::string::npos)
      << run.err;

  // The numbers follow the order of processing: record.dat is fifth and repeats the tag of the
  // first file, dup.CRY is seventh and repeats that of the second, so both get "(2)". The broken
  // bad.txt leaves no output.
  const std::vector<std::pair<std::string, std::string>> written = {
      {"OC-2026-0001 OC", samples_[0].plain},
      {"OC-2026-0002 OC", samples_[1].plain},
      {"OC-2026-0003 OC (2)", samples_[2].plain},
      {"OC-2026-0004 OC", samples_[3].plain},
      {"OC-2026-0001 OC (2)",
       telso::analysis::DecodeResultBytes(ReadText(dir_ / "in/other/record.dat"), kKey)},
      {"OC-2026-0002 OC (2)", samples_[1].plain}};
  for (const auto& [stem, plain] : written) {
    EXPECT_EQ(ReadText(dir_ / "out" / (stem + ".txt")), ReportOf(plain)) << stem;
    EXPECT_TRUE(HasSnapshotLayout(ReadBytes(dir_ / "out" / (stem + ".gif")), 1023, 369)) << stem;
  }
  EXPECT_EQ(ReadText(dir_ / "out/OC-2026-0003 OC.gif"), "mine");
  // Six good records with a report and a chart each make 12 files, and the one that was there
  // before makes 13. The table is written outside this folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 13);

  const std::string csv = ReadText(dir_ / "table.csv");
  const std::vector<std::string> rows = Lines(csv, "\r\n");
  // One header and six records: the failed bad.txt gets no row, so rows[5] is the fifth file but
  // rows[6] is the seventh.
  ASSERT_EQ(rows.size(), 7u) << csv;
  EXPECT_EQ(rows[0],
            "\xEF\xBB\xBF"
            "file;tag;subject;mean;sd;time1;time2;time3;time4;time5;"
            "answer1;answer2;answer3;answer4;answer5;key1;key2;key3;key4;key5;"
            "correct1;correct2;correct3;correct4;correct5");
  EXPECT_EQ(rows[1],
            "in/OC-2026-0001.txt;OC-2026-0001;1. Иванова Мария Петровна;22,96;4,83;"
            "21,45;18,02;25,37;30,11;19,84;27;-3;64;115;8;27;-3;64;115;8;1;1;1;1;1");
  // The third answer, 41, differs from its key, 47, so correct3 is 0 and the other four are 1.
  EXPECT_EQ(rows[2],
            "in/OC-2026-0002.txt;OC-2026-0002;2. Соколов Андрей Викторович;30,28;6,47;"
            "26,8;22,15;38,9;29,47;34,06;31;12;41;-16;90;31;12;47;-16;90;1;1;0;1;1");
  // The semicolon separates fields, so a subject that holds one is put in quotes and its own
  // quotes are doubled. The Cyrillic text, stored as CP1251 in the record, is expected as UTF-8
  // here.
  EXPECT_TRUE(rows[5].starts_with("in/other/record.dat;OC-2026-0001;\"5. Петров; \"\"Пётр\"\"\";22,96;"))
      << rows[5];
  EXPECT_TRUE(rows[6].starts_with("in/sub/dup.CRY;OC-2026-0002;")) << rows[6];
  EXPECT_TRUE(csv.ends_with("\r\n"));
}

// A failure's message stands right after the progress line of its file,
// also where the failing files lie at the end and start of the groups the
// outputs are made durable in (32 records each).
TEST_F(ChartCliTest, BatchReportsEachFailureRightAfterItsProgressLine) {
  // With 35 files numbered from 0, file 31 ends the first group of 32, file 32 opens the second
  // and file 34 is the last of all. File 1 has good files on both sides.
  const std::vector<int> failing = {1, 31, 32, 34};
  std::vector<std::string> expected;
  for (int i = 0; i < 35; ++i) {
    // The number is padded to two digits so that the order by name equals the order by number: f02
    // comes before f10.
    const std::string name = "in/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt";
    const bool fails = std::find(failing.begin(), failing.end(), i) != failing.end();
    // Each broken mean has its own text, such as x31, so a message placed after the wrong progress
    // line would be noticed.
    WriteText(dir_ / name, fails ? WithLine(samples_[1].plain, 9, "x" + std::to_string(i))
                                 : samples_.at(static_cast<std::size_t>(i) % samples_.size()).bytes);
    expected.push_back("[" + std::to_string(i + 1) + "/35] " + name);
    if (fails)
      expected.push_back(name + ": 'x" + std::to_string(i) + "' is not a valid floating point value.");
  }
  const Run run = RunCli(
      {"batch", "--key", std::string(kKey), "--decimal-separator", ",", "--jobs", "3", "-o", "out", "in"});
  EXPECT_EQ(run.exitCode, 1);
  std::vector<std::string> lines = Lines(run.err);
  // Qt's own notices about the environment may come first.
  const auto first =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("["); });
  // From the first progress line on, the output must match exactly, so an extra, missing or moved
  // line fails even though three jobs work at once.
  lines.erase(lines.begin(), first);
  EXPECT_EQ(lines, expected) << run.err;
}

// Record texts that a spreadsheet would run as formulas are written as text;
// numbers, negative answers among them, stay numbers.
TEST_F(ChartCliTest, BatchCsvKeepsRecordTextsFromBeingFormulas) {
  // WithLine returns scrambled bytes but takes plain text, so the result is decoded before the
  // second line is replaced. Despite its name, the variable holds the whole record.
  const std::string subject =
      telso::analysis::DecodeResultBytes(WithLine(samples_[0].plain, 1, "=HYPERLINK(\"X\")"), kKey);
  WriteText(dir_ / "a.txt", WithLine(subject, 2, "+TAG"));
  const Run run = RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "--csv",
                          "table.csv", "-o", "out", "a.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> rows = Lines(ReadText(dir_ / "table.csv"), "\r\n");
  ASSERT_GE(rows.size(), 2u);
  // An apostrophe is put before the tag and the subject. The subject also holds quotes, so it is
  // quoted as a field, with the apostrophe inside.
  EXPECT_TRUE(rows[1].starts_with("a.txt;'+TAG;\"'=HYPERLINK(\"\"X\"\")\";22,96;")) << rows[1];
  EXPECT_NE(rows[1].find(";27;-3;64;115;8;27;-3;64;115;8;1;1;1;1;1"), std::string::npos) << rows[1];
}

// The record with the given mean and SD lines and task times (9-column
// fields from column 36), scrambled again.
std::string WithNumbers(const std::string& plain, const std::string& mean, const std::string& sd,
                        const std::vector<std::string>& times) {
  std::vector<std::string> lines = Lines(plain, "\r\n");
  lines.at(9) = mean;
  lines.at(10) = sd;
  for (std::size_t task = 0; task < 5; ++task) {
    std::string& row = lines.at(12 + task);
    // The row is cut or padded to 35 characters, then the time is set flush right in the next
    // nine; whatever followed is dropped. A time may have nine characters at most, since the
    // subtraction below is unsigned.
    row.resize(35, ' ');
    // Fewer than five times are repeated in turn: two times a and b give a, b, a, b, a. At least
    // one is needed, as the index is taken modulo their number.
    const std::string& time = times.at(task % times.size());
    row += std::string(9 - time.size(), ' ') + time;
  }
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return telso::analysis::ScrambleText(text, kKey);
}

// Extreme numbers that the conversions accept give a chart, through the
// chart command and through batch alike.
TEST_F(ChartCliTest, ExtremeNumbersGiveAChart) {
  const struct {
    const char* file;
    const char* mean;
    const char* sd;
    std::vector<std::string> times;
  } records[] = {
      {"flat.txt", "1e300", "0", {"1e300"}},
      {"wide.txt", "0", "0", {"-1.7e308", "1.7e308"}},
      {"overflow.txt", "1.7e308", "1.7e308", {"1.7e308", "1", "-1.7e308"}},
  };
  for (const auto& r : records) {
    WriteText(dir_ / "in" / r.file, WithNumbers(samples_[0].plain, r.mean, r.sd, r.times));
    const Run run = RunCli({"chart", "--key", std::string(kKey), "--decimal-separator", ".",
                            (fs::path("in") / r.file).string(), "-o", std::string(r.file) + ".gif"});
    ASSERT_EQ(run.exitCode, 0) << r.file << ": " << run.err;
    const auto decoded = DecodeGif(ReadBytes(dir_ / (std::string(r.file) + ".gif")));
    ASSERT_EQ(decoded.error, "") << r.file;
    EXPECT_GE(CountPixels(decoded.image, qRgb(0, 128, 0)), 7 * 7) << r.file;  // markers drawn
  }
  const Run batch = RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ".", "--csv",
                            "table.csv", "-o", "out", "in"});
  EXPECT_EQ(batch.exitCode, 0) << batch.err;
  // The three records come from one sample and share its tag, so six files also show that none of
  // their reports and charts replaced another.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 6);
}

TEST_F(ChartCliTest, BatchOfGoodFilesEndsWithSuccess) {
  WriteSample(0, "one.txt");
  const Run run =
      RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "-o", "out", "one.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "out/OC-2026-0001 OC.txt"));
  // The same chart as the chart command draws, its labels with the comma
  // that the batch read with (the C locale's own is a full stop).
  ASSERT_EQ(
      RunCli({"chart", "--key", std::string(kKey), "--decimal-separator", ",", "one.txt", "-o", "one.gif"})
          .exitCode,
      0);
  // Equal bytes, not just equal pixels, are required of the two commands.
  EXPECT_EQ(ReadBytes(dir_ / "out/OC-2026-0001 OC.gif"), ReadBytes(dir_ / "one.gif"));
  // The last two runs lack the input files and the output folder in turn; both are usage errors.
  EXPECT_EQ(RunCli({"batch", "-o", "out"}).exitCode, 2);
  EXPECT_EQ(RunCli({"batch", "one.txt"}).exitCode, 2);
}

}  // namespace
