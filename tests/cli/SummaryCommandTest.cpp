// telso-oc-cli summary, run as the built program on a small fixture folder:
// two records (one in a subfolder, named in upper case), an empty file that
// fails, and a file that is no result file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(TELSO_TEST_DATA_DIR) / "fixtures";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("telso-summary-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
  };

  // Runs the program in the fixture folder, so that the files are named
  // relative to it.
  Run RunCli(const std::string& program, const std::vector<std::string>& args) {
    std::string command = "cd " + Quote(kFixtures.string()) + " && env LC_ALL=C " + Quote(program);
    for (const auto& a : args) command += " " + Quote(a);
    command += " >" + Quote((dir_ / "out").string()) + " 2>" + Quote((dir_ / "err").string());
    const int status = std::system(command.c_str());
    Run run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(dir_ / "out");
    run.err = ReadAll(dir_ / "err");
    return run;
  }

  fs::path dir_;
};

const std::vector<std::string> kReading = {"--key", "qjvxkzmwp", "--decimal-separator", ","};

TEST_F(SummaryTest, PrintsTheAlignedTableWithFailingFilesAndExitsWithOne) {
  std::vector<std::string> args = {"summary"};
  args.insert(args.end(), kReading.begin(), kReading.end());
  args.push_back("summary");
  const Run run = RunCli(TELSO_CLI_PATH, args);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, ReadAll(kFixtures / "summary.table"));
  EXPECT_EQ(run.err, "");

  args.back() = "summary/sub";  // only good files
  const Run good = RunCli(TELSO_CLI_PATH, args);
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_NE(good.out.find("summary/sub/OC-2026-0004.CRY  OC-2026-0004"), std::string::npos) << good.out;
}

TEST_F(SummaryTest, CsvIsTheBatchCsvAndWritesNoFile) {
  std::vector<std::string> args = {"summary"};
  args.insert(args.end(), kReading.begin(), kReading.end());
  args.insert(args.end(), {"--csv", "summary"});
  const Run summary = RunCli(TELSO_CLI_PATH, args);
  EXPECT_EQ(summary.exitCode, 1);
  EXPECT_EQ(summary.err, "summary/EMPTY.TXT: '' is not a valid floating point value.\n");

#if TELSO_CLI_HAS_QT_HALF
  // batch belongs to the Qt half; a build without Qt has only summary's CSV.
  std::vector<std::string> batch = {"batch"};
  batch.insert(batch.end(), kReading.begin(), kReading.end());
  batch.insert(batch.end(),
               {"--csv", (dir_ / "batch.csv").string(), "-o", (dir_ / "out-dir").string(), "summary"});
  const Run batchRun = RunCli(TELSO_CLI_PATH, batch);
  EXPECT_EQ(batchRun.exitCode, 1) << batchRun.err;
  EXPECT_EQ(summary.out, ReadAll(dir_ / "batch.csv"));
#endif
  EXPECT_EQ(summary.out.rfind("\xEF\xBB\xBF"
                              "file;tag;subject;mean;sd;time1;",
                              0),
            0u);

  // Nothing was written beside the records.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(kFixtures / "summary")) {
    names.push_back(entry.path().lexically_relative(kFixtures).string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"summary/EMPTY.TXT", "summary/OC-2026-0002.txt", "summary/notes.md",
                                      "summary/sub", "summary/sub/OC-2026-0004.CRY"}));
}

TEST_F(SummaryTest, UsageErrors) {
  EXPECT_EQ(RunCli(TELSO_CLI_PATH, {"summary"}).exitCode, 2);
  EXPECT_EQ(RunCli(TELSO_CLI_PATH, {"summary", "--csv", "--decimal-separator", ",,", "summary"}).exitCode, 2);
  const Run badKey = RunCli(TELSO_CLI_PATH, {"summary", "--key", "ABC", "summary"});
  EXPECT_EQ(badKey.exitCode, 1);
  EXPECT_EQ(badKey.out, "");
}

}  // namespace
