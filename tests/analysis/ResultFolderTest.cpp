// Finding result files: each file once however it is reached, folders that
// cannot be read named as entries of their own.
#include "core/analysis/ResultFolder.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace telso::analysis {
namespace {

namespace fs = std::filesystem;
using telso::testing::PutFile;

class ResultSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("telso-folder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(startedIn_, ec);
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
      // Never through a link: it may point anywhere on the machine.
      if (entry.is_symlink(ec)) continue;
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }

  // The list as "path" or "path: error" lines, paths relative to the folder.
  std::string Listed(const std::vector<std::string>& arguments, const LeftOut& leftOut = nullptr) const {
    std::string text;
    for (const FoundFile& found : CollectResultFiles(arguments, leftOut)) {
      std::string path = found.path.string();
      if (path.starts_with(dir_.string() + "/")) path = "/" + path.substr(dir_.string().size() + 1);
      text += path + (found.error ? ": " + *found.error : "") + "\n";
    }
    return text;
  }

  fs::path dir_;
  // Taken while the fixture is built, before a test can change folder.
  fs::path startedIn_ = fs::current_path();
};

TEST_F(ResultSearchTest, EachFileOnceHoweverItIsReached) {
  PutFile(dir_ / "in/a.txt", "a");
  PutFile(dir_ / "in/sub/b.CRY", "b");
  PutFile(dir_ / "in/notes.md", "not a result file");
  PutFile(dir_ / "elsewhere/c.txt", "c");
  fs::create_symlink(dir_ / "in/a.txt", dir_ / "in/link.txt");
  // The expected list has no c.txt: a linked folder is not entered.
  fs::create_symlink(dir_ / "elsewhere", dir_ / "in/linked-folder");
  ::chdir(dir_.c_str());
  EXPECT_EQ(Listed({"in", "./in/a.txt", (dir_ / "in/sub/b.CRY").string(), "in/../in/sub/b.CRY"}),
            "/in/sub/b.CRY\n"  // the absolute spelling sorts first and stays
            "in/a.txt\n");
}

// Files and folders left out wherever a search meets them, a folder named
// as an argument too; a file named as an argument is taken all the same.
TEST_F(ResultSearchTest, LeftOutFilesAndFoldersAreNotSearched) {
  PutFile(dir_ / "in/a.txt", "a");
  PutFile(dir_ / "in/out/a OC.txt", "report");
  PutFile(dir_ / "in/out/deep/b.txt", "b");
  PutFile(dir_ / "in/table.txt", "table");
  ::chdir(dir_.c_str());
  const LeftOut leftOut = [](const fs::path& path) {
    return path.filename() == "out" || path.filename() == "table.txt";
  };
  EXPECT_EQ(Listed({"in"}, leftOut), "in/a.txt\n");
  EXPECT_EQ(Listed({"in/out", "in/table.txt"}, leftOut), "in/table.txt\n");
  EXPECT_EQ(Listed({"in/out"}), "in/out/a OC.txt\nin/out/deep/b.txt\n");
}

// For a user without rights (root reads every folder).
TEST_F(ResultSearchTest, FoldersThatCannotBeReadAreListedByName) {
  // Lets another user pass through the test folder, so that just the two folders closed below stop
  // the search.
  fs::permissions(dir_, fs::perms::all);
  PutFile(dir_ / "in/a.txt", "a");
  PutFile(dir_ / "in/locked/deep/b.txt", "b");
  fs::create_directories(dir_ / "closed");
  ::chmod((dir_ / "in/locked").c_str(), 0);
  ::chmod((dir_ / "closed").c_str(), 0);
  const std::vector<std::string> arguments = {(dir_ / "in").string(), (dir_ / "closed").string()};
  const std::string expected = "/closed: Cannot read folder " + (dir_ / "closed").string() + "\n" +
                               "/in/a.txt\n" + "/in/locked: Cannot read folder " +
                               (dir_ / "in/locked").string() + "\n";
  // A result means the search ran without special rights. Without one, the test runs as the
  // current user, unless that user can read a folder of mode 0, where no error could appear.
  const auto asNobody = telso::testing::RunAsNobody([&] { return Listed(arguments); });
  if (asNobody) {
    EXPECT_EQ(*asNobody, expected);
  } else if (::access((dir_ / "closed").c_str(), R_OK) == 0) {
    GTEST_SKIP() << "may read any folder and cannot drop that right";
  } else {
    EXPECT_EQ(Listed(arguments), expected);
  }
}

}  // namespace
}  // namespace telso::analysis
