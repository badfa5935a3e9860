// The report, analyse and samples commands of telso-oc-cli, run as the
// built program on scrambled fixtures.
#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"
#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/MemoryStream.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using telso::clitest::CliTest;
using telso::clitest::kFixtures;
using telso::clitest::Quote;
using telso::clitest::ReadAll;
namespace fs = std::filesystem;

// The fixture is written with decimal commas, so the separator is given here instead of being left
// to the locale. Standard error must stay empty even on success, since a warning there would go
// unnoticed in the comparison of the output.
TEST_F(CliTest, ReportWritesTheSavedReportBytes) {
  const Run run = RunCli({"report", "--decimal-separator", ",", (kFixtures / "record.cry").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, ReadAll(kFixtures / "record.report"));
  EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, AnalyseWritesTheWholeResultAsJson) {
  const Run run =
      RunCli({"analyse", "--json", "--decimal-separator", ",", (kFixtures / "record.cry").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, ReadAll(kFixtures / "record.json"));
}

TEST_F(CliTest, KeyOptionAndRegionalSeparatorApply) {
  // The same record scrambled with another key and written with full stops:
  // under the C locale the regional separator is the full stop.
  const fs::path file = kFixtures / "record-fullstop-abcdefghi.txt";
  // No separator is given, so this run passes only if both the key and the regional full stop are
  // applied.
  const Run run = RunCli({"analyse", "--key", "abcdefghi", "--json", file.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"points\":[{\"x\":1,\"y\":12.5,"), std::string::npos) << run.out;
  // The reverse mismatch: the key is right, but a record with full stops is read with a comma. The
  // message quotes the number with the spaces around it as they stand in the record, then names
  // both separators and the file.
  const Run comma = RunCli({"report", "--key", "abcdefghi", "--decimal-separator", ",", file.string()});
  EXPECT_EQ(comma.exitCode, 1);
  EXPECT_EQ(comma.err,
            "'  25.5  ' is not a valid floating point value.\n"
            "В записи десятичный разделитель «.», а в настройках — «,».\nФайл: " +
                file.string() + "\n");
}

TEST_F(CliTest, CommaLocaleGivesTheCommaSeparator) {
  // The separator comes from the locale's language, whether or not the
  // system has the locale installed; LC_ALL, LC_NUMERIC and LANG are asked
  // in that order.
  struct Case {
    // Variable assignments put in front of the program for this one run; an empty value counts as
    // not set, so the next variable is asked.
    const char* environment;
    int exitCode;
  };
  // In the first case LC_ALL is empty, so ru_RU in LC_NUMERIC decides, the comma fits the fixture
  // and LANG is not reached. In the last case en_US in LC_NUMERIC decides, so the Russian LANG
  // does not help: the full stop meets a comma and the run ends with 1.
  for (const Case& c : {Case{"LC_ALL= LC_NUMERIC=ru_RU.UTF-8 LANG=en_US.UTF-8", 0},
                        Case{"LC_ALL=uk_UA.UTF-8 LC_NUMERIC=C", 0}, Case{"LC_ALL= LC_NUMERIC= LANG=de_DE", 0},
                        Case{"LC_ALL= LC_NUMERIC=en_US.UTF-8 LANG=ru_RU.UTF-8", 1}}) {
    SCOPED_TRACE(c.environment);
    const Run run = RunCli({"report", (kFixtures / "record.cry").string()}, TELSO_CLI_PATH, c.environment);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(run.out, ReadAll(kFixtures / "record.report"));
    }
  }
}

TEST_F(CliTest, SettingBesideTheProgramGivesTheKey) {
  // The settings file is read from the folder of the running program, so the test runs a copy in
  // its own folder and leaves the build folder alone.
  fs::copy_file(TELSO_CLI_PATH, dir_ / "telso-oc-cli");
  std::ofstream(dir_ / "telso-oc.ini") << "[Settings]\nDataKey=abcdefghi\n";
  const fs::path file = kFixtures / "record-fullstop-abcdefghi.txt";
  const Run good = RunCli({"report", file.string()}, dir_ / "telso-oc-cli");
  EXPECT_EQ(good.exitCode, 0) << good.err;

  // Opening the file again replaces its contents. The section heading is gone this time, and the
  // message shows that DataKey is still read and checked; a malformed key stops the run instead of
  // giving way to the built-in one.
  std::ofstream(dir_ / "telso-oc.ini") << "DataKey=ABC\n";
  const Run bad = RunCli({"report", file.string()}, dir_ / "telso-oc-cli");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err,
            "Invalid DataKey in " + (dir_ / "telso-oc.ini").string() +
                ": the key must be exactly 9 lowercase Latin letters (a to z)\n");  // ')' sorts before '.'
}

struct FailureCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the fixture record.cry
  int exitCode;
  std::string err;  // exact standard error ("@" again the fixture's full name);
                    // empty: only the exit code counts
};

// GoogleTest finds this by its name and signature and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CliFailure : public CliTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs one row of the table. Standard output must be empty in each row, so a failing command
// leaves no half-written report for a pipe to take up.
TEST_P(CliFailure, PrintsTheWindowsMessageOrAUsageError) {
  const FailureCase& c = GetParam();
  std::vector<std::string> args;
  // Only an argument that is exactly "@" is replaced; the fixture's path is known at run time, not
  // when the table is written.
  for (const auto& a : c.args) args.push_back(a == "@" ? (kFixtures / "record.cry").string() : a);
  const Run run = RunCli(args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_EQ(run.out, "");
  if (!c.err.empty()) {
    std::string err = c.err;
    // Replaces the first "@" only, which is enough while a message in the table names the file
    // once.
    if (const auto at = err.find('@'); at != std::string::npos) {
      err.replace(at, 1, (kFixtures / "record.cry").string());
    }
    EXPECT_EQ(run.err, err);
  }
}

// Exit code 1 means that the command line was accepted and the data failed; 2 means that the
// command line itself was refused. So a well-formed key that does not fit the record gives 1,
// while "short", which is not nine letters, gives 2. Rows without a separator option rely on the
// full stop of the C locale.
INSTANTIATE_TEST_SUITE_P(
    Table, CliFailure,
    ::testing::Values(
        FailureCase{"regional_full_stop_meets_comma",
                    {"report", "@"},
                    1,
                    "'  25,5  ' is not a valid floating point value.\n"
                    "В записи десятичный разделитель «,», а в настройках — «.».\nФайл: @\n"},
        FailureCase{"wrong_key", {"report", "--key", "abcdefghi", "--decimal-separator", ",", "@"}, 1, ""},
        FailureCase{
            "invalid_key_option",
            {"analyse", "--json", "--key", "Qjvxkzmwp", "@"},
            2,
            "telso-oc-cli analyse: Invalid DataKey in --key: the key must be exactly 9 lowercase Latin "
            "letters (a to z)\nusage: telso-oc-cli analyse [--key KEY] [--decimal-separator SEP] --json "
            "FILE\n"},
        FailureCase{"invalid_samples_key", {"samples", "--key", "short", "dir"}, 2, ""},
        FailureCase{
            "option_given_twice",
            {"report", "--key", "qjvxkzmwp", "--key", "abcdefghi", "@"},
            2,
            "telso-oc-cli report: --key may be given only once\nusage: telso-oc-cli report [--key KEY] "
            "[--decimal-separator SEP] FILE\n"},
        FailureCase{"flag_given_twice", {"analyse", "--json", "--json", "@"}, 2, ""},
        FailureCase{"unknown_option_is_shown_with_escapes",
                    {"report", "--\x1B[2J", "@"},
                    2,
                    "telso-oc-cli report: unknown option --\\x1B[2J\nusage: telso-oc-cli report [--key KEY] "
                    "[--decimal-separator SEP] FILE\n"},
        FailureCase{"no_file", {"report"}, 2, ""}, FailureCase{"two_files", {"report", "@", "@"}, 2, ""},
        FailureCase{"long_separator", {"report", "--decimal-separator", ",,", "@"}, 2, ""},
        FailureCase{"separator_without_value", {"report", "@", "--decimal-separator"}, 2, ""},
        FailureCase{"unknown_option", {"report", "--verbose", "@"}, 2, ""},
        FailureCase{"analyse_without_json", {"analyse", "@"}, 2, ""},
        FailureCase{"samples_without_dir", {"samples"}, 2, ""}));

TEST_F(CliTest, AFileThatDoesNotOpenIsNamedOnceWithTheCause) {
  fs::create_directory(dir_ / "folder.txt");
  std::ofstream(dir_ / "locked.txt") << "x";
  fs::permissions(dir_ / "locked.txt", fs::perms::none);
  // Root can open a file whatever its permissions are, so the test tries it first and leaves out
  // the locked case where the refusal cannot happen.
  const bool rootReadsAnything = static_cast<bool>(std::ifstream(dir_ / "locked.txt"));
  const struct {
    fs::path file;
    std::string cause;
  } cases[] = {{dir_ / "missing.txt", "Такого файла нет."},
               {dir_ / "folder.txt", "Это папка, а не файл."},
               {dir_ / "locked.txt", "Нет права на чтение файла."}};
  for (const auto& c : cases) {
    if (c.file.filename() == "locked.txt" && rootReadsAnything) continue;
    const Run run = RunCli({"report", c.file.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot open file " + c.file.string() + ".\n" + c.cause + "\n");
  }
}

TEST_F(CliTest, MessagesShowControlCharactersAsEscapes) {
  // A name (or a record's text) cannot act on the terminal: its control
  // characters are written as escapes in the message as in the file line.
  const fs::path file = dir_ / "tab\there\x1B]0;x\x07.txt";
  const Run run = RunCli({"report", file.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Cannot open file " + (dir_ / "tab").string() + "\\x09here\\x1B]0;x\\x07.txt.\n" +
                         "Такого файла нет.\n");

  // Scrambled with the key the program uses when no --key is given, so the escape sequence comes
  // out whole. The empty lines before it move it to a line that is read as a number, which makes
  // the message quote it.
  std::ofstream(dir_ / "forged.txt", std::ios::binary)
      << telso::analysis::ScrambleText("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x1B[2J12\r\n", "qjvxkzmwp");
  const Run forged = RunCli({"report", (dir_ / "forged.txt").string()});
  EXPECT_EQ(forged.exitCode, 1);
  // Only the first line is compared; it is the one that quotes the text of the record.
  EXPECT_EQ(forged.err.substr(0, forged.err.find('\n')), "'\\x1B[2J12' is not a valid floating point value.");
}

TEST_F(CliTest, AfterTwoDashesEveryArgumentIsAFile) {
  const Run run = RunCli({"report", "--", (dir_ / "-x.txt").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Cannot open file " + (dir_ / "-x.txt").string() + ".\nТакого файла нет.\n");
  fs::copy_file(kFixtures / "record.cry", dir_ / "-r.cry");
  // Run from inside the folder, the file can be named "-r.cry". A full path begins with a slash
  // and would not look like an option at all.
  workingDir_ = dir_;
  const Run relative = RunCli({"report", "--decimal-separator", ",", "--", "-r.cry"});
  EXPECT_EQ(relative.exitCode, 0) << relative.err;
  EXPECT_EQ(relative.out, ReadAll(kFixtures / "record.report"));
  // The same name without the two dashes is taken for an option, hence the usage error.
  EXPECT_EQ(RunCli({"report", "-r.cry"}).exitCode, 2);
}

TEST_F(CliTest, ARelativeNameInAFolderThatIsGoneCannotBeOpened) {
  fs::create_directory(dir_ / "gone");
  // The shell enters the folder and removes it, so the program starts in a directory that no
  // longer exists. Standard error goes to a full path, because a relative one could not be created
  // there.
  const std::string command = "cd " + Quote((dir_ / "gone").string()) + " && rmdir ../gone && env LC_ALL=C " +
                              Quote(TELSO_CLI_PATH) + " report x.txt 2>" + Quote((dir_ / "err").string());
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The cause is the lost folder; saying that x.txt does not exist would mislead the user.
  EXPECT_EQ(ReadAll(dir_ / "err"), "Cannot open file x.txt.\nТекущая папка недоступна.\n");
}

// With no text at all the first number read is the empty string, which is why the quotes in the
// message enclose nothing. An extra line says that the file is empty.
TEST_F(CliTest, EmptyFileFailsAtTheMean) {
  std::ofstream(dir_ / "empty.txt").close();
  const Run run = RunCli({"analyse", "--json", (dir_ / "empty.txt").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "'' is not a valid floating point value.\nФайл пуст.\nФайл: " +
                         (dir_ / "empty.txt").string() + "\n");
}

TEST_F(CliTest, SamplesAreWrittenAndOpenWithADecimalComma) {
  const fs::path data = dir_ / "Data";
  const Run run = RunCli({"samples", data.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The library makes the same samples in this process with the key the command uses by default,
  // so the files can be compared byte for byte.
  const auto samples = telso::analysis::MakeSampleResultFiles("qjvxkzmwp");
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.name);
    EXPECT_EQ(ReadAll(data / sample.name), sample.bytes);
    const Run report = RunCli({"report", "--decimal-separator", ",", (data / sample.name).string()});
    EXPECT_EQ(report.exitCode, 0) << report.err;
    // Counts line feeds: a report cut short would still exit with 0 but have fewer than 15.
    EXPECT_EQ(std::count(report.out.begin(), report.out.end(), '\n'), 15);
  }
}

// The gif command writes exactly what a fresh picture of the file's bitmap
// saves: a palette BMP keeps its palette, a true-colour one is reduced with
// the chosen method, "grey" marks the frame grey.
TEST_F(CliTest, GifWritesTheEncodersBytesForEachKindOfPicture) {
  using telso::graphics::TBitmap;
  struct Case {
    const char* name;
    telso::graphics::TPixelFormat format;
    const char* method;
  };
  for (const Case& c : {Case{"palette4", telso::graphics::pf4bit, "frequent"},
                        Case{"true24", telso::graphics::pf24bit, "frequent"},
                        Case{"true24grey", telso::graphics::pf24bit, "grey"},
                        Case{"true24boxes", telso::graphics::pf24bit, "boxsplit"}}) {
    SCOPED_TRACE(c.name);
    // Small but uneven sides, so that swapped width and height or wrong row padding would show.
    // The largest channel values are 5 * 40 = 200, 4 * 50 = 200 and 5 * 4 * 9 = 180, so none
    // spills into the next byte.
    TBitmap bitmap(6, 5, c.format);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        bitmap.SetPixel(x, y,
                        static_cast<telso::graphics::TColor>((x * 40) | (y * 50) << 8 | (x * y * 9) << 16));
      }
    }
    telso::graphics::TMemoryStream bmp;
    bitmap.SaveToStream(bmp);
    const fs::path in = dir_ / (std::string(c.name) + ".bmp");
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.Memory()), static_cast<std::streamsize>(bmp.Size()));

    // The expected GIF is made from the bitmap as loaded back from the file's bytes, not from the
    // painted one, since the program sees only the file. Saving leaves the stream at its end, so
    // it must be rewound before loading.
    TBitmap loaded;
    bmp.SetPosition(0);
    loaded.LoadFromStream(bmp);
    telso::gif::TGIFImage expected;
    expected.Assign(&loaded);
    const std::string method = c.method;
    // The reduction method is a global of this process. It has to be set before GifBytes makes the
    // file and put back afterwards, or box splitting would leak into later tests. The program runs
    // as a process of its own and gets its method from --method alone.
    const auto saved = telso::gif::StandardReduction;
    if (method == "grey") {
      // Grey is asked for through the frame's flag, not through the global method.
      expected.FrameAt(0)->GrayFlag = true;
    } else if (method == "boxsplit") {
      telso::gif::StandardReduction = telso::gif::rmBoxSplit;
    }
    const std::vector<std::uint8_t> bytes = expected.GifBytes();
    telso::gif::StandardReduction = saved;

    const fs::path out = dir_ / (std::string(c.name) + ".gif");
    const Run run = RunCli({"gif", "--method", method, in.string(), "-o", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadAll(out), std::string(bytes.begin(), bytes.end()));
  }
}

TEST_F(CliTest, GifFailuresWriteNothing) {
  const fs::path out = dir_ / "out.gif";
  const Run missing = RunCli({"gif", (dir_ / "missing.bmp").string(), "-o", out.string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "Cannot open file " + (dir_ / "missing.bmp").string() + ".\n");
  // Begins with the BMP signature but is only 13 bytes long, less than the 14-byte file header, so
  // it fails while being read as a bitmap.
  std::ofstream(dir_ / "junk.bmp") << "BM not really";
  const Run junk = RunCli({"gif", (dir_ / "junk.bmp").string(), "-o", out.string()});
  EXPECT_EQ(junk.exitCode, 1);
  EXPECT_FALSE(junk.err.empty());
  // The same junk file now gives 2 instead of 1: an unknown method, or a missing -o below, is
  // refused as a usage error before the contents of the file matter.
  EXPECT_EQ(RunCli({"gif", "--method", "median", (dir_ / "junk.bmp").string(), "-o", out.string()}).exitCode,
            2);
  EXPECT_EQ(RunCli({"gif", (dir_ / "junk.bmp").string()}).exitCode, 2);
  EXPECT_FALSE(fs::exists(out));
  // Counting the entries also catches a temporary file left behind under another name, which the
  // check on out.gif would miss.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 3);  // junk.bmp, out and err
}

}  // namespace
