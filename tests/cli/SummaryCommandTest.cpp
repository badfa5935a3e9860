// telso-oc-cli summary, run as the built program on a small fixture folder:
// two records (one in a subfolder, named in upper case), an empty file that
// fails, and a file that is no result file.
#include "tests/cli/CliTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace telso::clitest;

// The program runs in the fixture folder, so that the files are named
// relative to it.
class SummaryTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    workingDir_ = kFixtures;
  }
};

const std::vector<std::string> kReading = {"--key", "qjvxkzmwp", "--decimal-separator", ","};

TEST_F(SummaryTest, PrintsTheAlignedTableWithFailingFilesAndExitsWithOne) {
  std::vector<std::string> args = {"summary"};
  args.insert(args.end(), kReading.begin(), kReading.end());
  args.push_back("summary");
  const Run run = RunCli(args);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, ReadAll(kFixtures / "summary.table"));
  EXPECT_EQ(run.err, "");

  args.back() = "summary/sub";  // only good files
  const Run good = RunCli(args);
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_NE(good.out.find("summary/sub/OC-2026-0004.CRY  OC-2026-0004"), std::string::npos) << good.out;
}

TEST_F(SummaryTest, CsvIsTheBatchCsvAndWritesNoFile) {
  std::vector<std::string> args = {"summary"};
  args.insert(args.end(), kReading.begin(), kReading.end());
  args.insert(args.end(), {"--csv", "summary"});
  const Run summary = RunCli(args);
  EXPECT_EQ(summary.exitCode, 1);
  EXPECT_EQ(summary.err, "summary/EMPTY.TXT: '' is not a valid floating point value.\nФайл пуст.\n");

#if TELSO_CLI_HAS_QT_HALF
  // batch belongs to the Qt half; a build without Qt has only summary's CSV.
  std::vector<std::string> batch = {"batch"};
  batch.insert(batch.end(), kReading.begin(), kReading.end());
  batch.insert(batch.end(),
               {"--csv", (dir_ / "batch.csv").string(), "-o", (dir_ / "out-dir").string(), "summary"});
  const Run batchRun = RunCli(batch);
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
  EXPECT_EQ(RunCli({"summary"}).exitCode, 2);
  EXPECT_EQ(RunCli({"summary", "--csv", "--decimal-separator", ",,", "summary"}).exitCode, 2);
  // A key that breaks the DataKey rule is a bad option like any other.
  const Run badKey = RunCli({"summary", "--key", "ABC", "summary"});
  EXPECT_EQ(badKey.exitCode, 2);
  EXPECT_EQ(badKey.out, "");
}

}  // namespace
