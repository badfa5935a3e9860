/*
 * Checks how the folder for the program's files is chosen: the program's own when it can be
 * written to, otherwise one in the user's data area. UserDataFolder derives that second folder
 * from the environment, IsWritableFolder tries out a folder on disk, and ResolveProgramDir makes
 * the choice and creates the subfolders. The environment is handed over as a value, so the tests
 * need not change the variables of the running process.
 */
#include "core/analysis/ProgramFolder.h"

#include "core/analysis/ResultFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace telso::analysis {
namespace {

namespace fs = std::filesystem;

// A folder no one may create files in, not even the administrator.
const fs::path kUnwritable = "/proc";

// The environment is written as data home first, then home directory.
struct FolderCase {
  const char* name;
  UserEnvironment environment;
  fs::path expected;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class UserDataFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UserDataFolderTest, FollowsTheEnvironment) {
  EXPECT_EQ(UserDataFolder(GetParam().environment), GetParam().expected);
}

// A data home is used directly, a home directory gets .local/share added. A relative home is
// ignored like a relative data home, and an empty result means there is no such folder.
INSTANTIATE_TEST_SUITE_P(
    Environments, UserDataFolderTest,
    ::testing::Values(FolderCase{"DataHome", {"/x/data", "/home/u"}, "/x/data/TELSO.OC.An"},
                      FolderCase{"NoDataHome", {"", "/home/u"}, "/home/u/.local/share/TELSO.OC.An"},
                      // A relative XDG_DATA_HOME is invalid and ignored.
                      FolderCase{"RelativeDataHome", {"data", "/home/u"}, "/home/u/.local/share/TELSO.OC.An"},
                      FolderCase{"NoHomeEither", {"", ""}, ""},
                      FolderCase{"OnlyRelativeHome", {"", "home"}, ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(IsWritableFolderTest, TellsByCreatingAFileAndLeavesNoneBehind) {
  const test_support::TempDir dir;
  EXPECT_TRUE(IsWritableFolder(dir.path()));
  // The file made for the trial must be gone again.
  EXPECT_TRUE(fs::is_empty(dir.path()));

  EXPECT_FALSE(IsWritableFolder(dir.path() / "missing"));
  // A path that exists but is a regular file does not count as a folder.
  EXPECT_FALSE(IsWritableFolder(dir.Write("file", "x")));
  EXPECT_FALSE(IsWritableFolder(kUnwritable));
}

TEST(ResolveProgramDirTest, AWritableProgramFolderStaysTheProgramDir) {
  const test_support::TempDir dir;
  const UserEnvironment environment{dir.path() / "share", ""};
  EXPECT_EQ(ResolveProgramDir(dir.path(), environment), dir.path());
  // Choosing the program folder must not create the other one on the side.
  EXPECT_FALSE(fs::exists(dir.path() / "share"));
}

TEST(ResolveProgramDirTest, AnUnwritableOneMovesToTheUserDataFolderWithDataAndResults) {
  const test_support::TempDir dir;
  // Both ways to the user folder are tried: through the data home and through the home directory.
  for (const UserEnvironment& environment :
       {UserEnvironment{dir.path() / "share", ""}, UserEnvironment{"", dir.path() / "home"}}) {
    const fs::path expected = UserDataFolder(environment);
    EXPECT_EQ(ResolveProgramDir(kUnwritable, environment), expected);
    EXPECT_TRUE(fs::is_directory(expected / "Data"));
    EXPECT_TRUE(fs::is_directory(expected / "Results"));
  }
}

TEST(ResolveProgramDirTest, AnInstalledProgramUsesTheUserDataFolderAlsoWhereItMayWrite) {
  const test_support::TempDir dir;
  fs::create_directories(dir.path() / "prefix" / "bin");
  fs::create_directories(dir.path() / "prefix" / "share" / "applications");
  const UserEnvironment environment{dir.path() / "data", ""};
  // Without a desktop entry, a folder named bin is treated like any other writable one.
  EXPECT_EQ(ResolveProgramDir(dir.path() / "prefix" / "bin", environment), dir.path() / "prefix" / "bin");

  // This file, in share/applications beside bin, is the only thing changed between the two calls,
  // so it alone turns the result.
  dir.Write("prefix/share/applications/telso-oc.desktop", "[Desktop Entry]\n");
  EXPECT_EQ(ResolveProgramDir(dir.path() / "prefix" / "bin", environment),
            dir.path() / "data" / "TELSO.OC.An");
  EXPECT_TRUE(fs::is_directory(dir.path() / "data" / "TELSO.OC.An" / "Data"));
}

TEST(ResolveProgramDirTest, LaterStartsKeepWhatTheUserDataFolderHolds) {
  const test_support::TempDir dir;
  const UserEnvironment environment{dir.path(), ""};
  // The first call creates the folders that the files below are written into.
  const fs::path user = ResolveProgramDir(kUnwritable, environment);
  std::ofstream(user / "telso-oc.ini") << "DataKey=abcdefghi\n";
  std::ofstream(user / "Data" / "a.cry") << "record";

  EXPECT_EQ(ResolveProgramDir(kUnwritable, environment), user);
  EXPECT_TRUE(fs::exists(user / "telso-oc.ini"));
  // Six bytes are the length of "record": the second call has neither emptied nor replaced the
  // file.
  EXPECT_EQ(fs::file_size(user / "Data" / "a.cry"), 6U);
}

TEST(ResolveProgramDirTest, WithoutAUserDataFolderTheProgramFolderServes) {
  // With both paths empty there is nowhere to move to, so the unwritable folder is returned and
  // nothing is thrown.
  EXPECT_EQ(ResolveProgramDir(kUnwritable, {"", ""}), kUnwritable);
}

TEST(ResolveProgramDirTest, AUserDataFolderThatCannotBeMadeIsAnError) {
  const test_support::TempDir dir;
  // A regular file where a parent folder is needed makes creation fail whatever rights the user
  // has.
  const fs::path file = dir.Write("file", "x");
  try {
    ResolveProgramDir(kUnwritable, {file, ""});
    FAIL() << "no error";
  } catch (const AnalysisError& error) {
    // The message names the folder that was to be made, down to Data, and not the file standing in
    // its way.
    EXPECT_EQ(std::string(error.what()), "Cannot create folder " + (file / "TELSO.OC.An" / "Data").string());
  }
}

}  // namespace
}  // namespace telso::analysis
