// telso-oc-cli hands the commands that draw with Qt, the list of all
// commands and pictures that are not BMP files to telso-oc-cli-qt beside it;
// alone it still runs its own commands.
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using telso::clitest::CliTest;
using telso::clitest::kFixtures;
using telso::clitest::ReadAll;
namespace fs = std::filesystem;

// A PNG, so the core program cannot read it by itself; the BMP reader refuses it, as the end of
// the second test shows.
const fs::path kPicture = kFixtures / "picture.png";

TEST_F(CliTest, TheQtCommandsAndPicturesRunThroughTheQtHalf) {
  const Run help = RunCli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // chart and batch belong to the Qt half, gif and report to the core, so finding all four proves
  // that one list covers both. The space after each name keeps a longer command name from
  // matching.
  for (const char* usage :
       {"telso-oc-cli chart ", "telso-oc-cli batch ", "telso-oc-cli gif ", "telso-oc-cli report "}) {
    EXPECT_NE(help.out.find(usage), std::string::npos) << usage << " in\n" << help.out;
  }

  // The same picture goes once through the core program and once straight to the Qt half. Equal
  // bytes show that the hand-over changes neither the arguments nor the result.
  const Run viaCore = RunCli({"gif", kPicture.string(), "-o", (dir_ / "core.gif").string()});
  ASSERT_EQ(viaCore.exitCode, 0) << viaCore.err;
  const Run direct = RunCli({"gif", kPicture.string(), "-o", (dir_ / "qt.gif").string()}, TELSO_CLI_QT_PATH);
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  const std::string gif = ReadAll(dir_ / "core.gif");
  EXPECT_EQ(gif, ReadAll(dir_ / "qt.gif"));
  ASSERT_GE(gif.size(), 10u);
  // The signature is followed by width 6 and height 5 as 16-bit little-endian numbers. The length
  // 10 has to be given because the text holds zero bytes, at the first of which a plain literal
  // would end.
  EXPECT_EQ(gif.substr(0, 10), std::string("GIF87a\x06\x00\x05\x00", 10));

  // A failure in the Qt half must come back through the core program with its exit code and its
  // message unchanged.
  const Run missing = RunCli({"chart", (dir_ / "missing.cry").string(), "-o", (dir_ / "chart.gif").string()});
  EXPECT_EQ(missing.exitCode, 1);
  const std::string name = (dir_ / "missing.cry").string();
  EXPECT_EQ(missing.err, "Cannot open file " + name + ".\nТакого файла нет.\n");
}

TEST_F(CliTest, WithoutItsQtHalfTheProgramRunsItsOwnCommands) {
  // The Qt half is looked for beside the running program, so a copy in a folder of its own finds
  // none.
  fs::create_directory(dir_ / "alone");
  fs::copy_file(TELSO_CLI_PATH, dir_ / "alone" / "telso-oc-cli");
  const fs::path alone = dir_ / "alone" / "telso-oc-cli";

  // The list is the same with the Qt half or without it.
  const Run help = RunCli({"--help"}, alone);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out, RunCli({"--help"}).out);
  EXPECT_NE(help.out.find("telso-oc-cli chart "), std::string::npos) << help.out;

  // A command of the Qt half says that the Qt half did not start, and why.
  const std::string qtHalf = (dir_ / "alone" / "telso-oc-cli-qt").string();
  // The record exists, so the missing Qt half is the only thing that can stop this command.
  const std::vector<std::string> chart = {"chart", (kFixtures / "record.cry").string(), "-o",
                                          (dir_ / "c.gif").string()};
  const Run missing = RunCli(chart, alone);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err,
            "Cannot run file " + qtHalf +
                ".\nThe command chart is run by telso-oc-cli-qt beside this program, and the file "
                "does not exist.\n");
  // Now the file is there but has no execute permission, so the cause in the message must change
  // from a missing file to a denied permission.
  std::ofstream(qtHalf) << "not a program";
  fs::permissions(qtHalf, fs::perms::owner_read | fs::perms::owner_write);
  const Run notRunnable = RunCli({"batch", "-o", (dir_ / "out").string(), kFixtures.string()}, alone);
  EXPECT_EQ(notRunnable.exitCode, 1);
  EXPECT_EQ(notRunnable.err,
            "Cannot run file " + qtHalf +
                ".\nThe command batch is run by telso-oc-cli-qt beside this program, and the "
                "file may not be run (permission denied).\n");
  fs::remove(qtHalf);
  // An unknown command is a usage error (2) and not a failed hand-over (1), even with no Qt half
  // to ask.
  EXPECT_EQ(RunCli({"nosuch"}, alone).exitCode, 2);

  const Run report =
      RunCli({"report", "--decimal-separator", ",", (kFixtures / "record.cry").string()}, alone);
  EXPECT_EQ(report.exitCode, 0) << report.err;
  EXPECT_EQ(report.out, ReadAll(kFixtures / "record.report"));

  // Unlike chart, gif is also a command of the core, so without the Qt half the PNG goes to the
  // BMP reader and the message speaks of the bitmap, not of a program that did not start.
  const Run picture = RunCli({"gif", kPicture.string(), "-o", (dir_ / "p.gif").string()}, alone);
  EXPECT_EQ(picture.exitCode, 1);
  EXPECT_EQ(picture.err, "Bitmap image is not valid.\n");
  EXPECT_FALSE(fs::exists(dir_ / "p.gif"));
}

}  // namespace
