// Every file telso-oc-cli writes, under faults: a folder that does not
// exist, a read-only folder or file, a full device, a name too long, a kill
// in the middle; and batch runs against links, unreadable folders, long
// tags, one file under several spellings, and another batch run at the same
// time. Each time: the message (and exit status 1), the old file byte for
// byte, nothing left beside it.
#include "GifTestSupport.h"

#include "core/analysis/ResultCsv.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/MemoryStream.h"
#include "core/text/Cp1251.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using telso::testing::Entries;
using telso::testing::FileBytes;
using telso::testing::PutFile;

constexpr std::string_view kKey = "qjvxkzmwp";

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The sample record with another tag (record line 3), scrambled again.
std::string WithTag(const telso::analysis::SampleFile& sample, const std::string& tag) {
  std::string plain = sample.plain;
  const std::size_t start = plain.find("\r\n", plain.find("\r\n") + 2) + 2;
  plain.replace(start, plain.find("\r\n", start) - start, tag);
  return telso::analysis::ScrambleText(plain, kKey);
}

std::string ReportOf(const std::string& fileBytes) {
  const auto result =
      telso::analysis::AnalyseRecord(telso::analysis::DecodeResultBytes(fileBytes, kKey), ',');
  std::string bytes;
  for (const auto& line : result.report) bytes += line + "\r\n";
  return bytes;
}

class FileFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("telso-faults-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    samples_ = telso::analysis::MakeSampleResultFiles(kKey);
    PutFile(dir_ / "a.txt", samples_[0].bytes);
    telso::graphics::TBitmap bitmap(6, 5, telso::graphics::pf24bit);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x)
        bitmap.SetPixel(x, y, static_cast<telso::graphics::TColor>(x * 40 | (y * 50) << 8));
    }
    telso::graphics::TMemoryStream bmp;
    bitmap.SaveToStream(bmp);
    PutFile(dir_ / "pic.bmp", std::string(reinterpret_cast<const char*>(bmp.Memory()), bmp.Size()));
    ResetOutputFolder();
  }
  // The csv writer's OUTDIR, there before and after each run, open to all.
  void ResetOutputFolder() {
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    fs::permissions(dir_ / "out", fs::perms::all);
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
      // Never through a link: it may point at a device of the machine.
      if (entry.is_symlink(ec)) continue;
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }

  struct Run {
    int exitCode = -1;
    std::string err;
  };

  // Without a display, in the C locale, from the test's folder. `prefix`
  // comes before the program (e.g. to run it as another user).
  Run RunCli(const std::vector<std::string>& args, const std::string& prefix = {}) {
    std::string command = "cd " + Quote(dir_.string()) + " && " + prefix +
                          " env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C " +
                          Quote(TELSO_CLI_PATH);
    for (const auto& a : args) command += " " + Quote(a);
    command += " >/dev/null 2>" + Quote((dir_ / "err").string());
    const int status = std::system(command.c_str());
    const std::string err = FileBytes(dir_ / "err");
    fs::remove(dir_ / "err");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
  }

  fs::path dir_;
  std::vector<telso::analysis::SampleFile> samples_;
};

// Each command that writes a file, with the file it writes at `target`.
struct Writer {
  const char* name;
  std::function<std::vector<std::string>(const fs::path& target)> args;
  bool replaces;  // writes under the given name (batch outputs never replace)
};

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"chart",
       [](const fs::path& t) {
         return std::vector<std::string>{"chart", "--key", std::string(kKey), "--decimal-separator", ",",
                                         "a.txt", "-o",    t.string()};
       },
       true},
      {"csv",
       [](const fs::path& t) {
         return std::vector<std::string>{"batch", "--key", std::string(kKey), "--decimal-separator",
                                         ",",     "--csv", t.string(),        "-o",
                                         "out",   "a.txt"};
       },
       true},
      {"gif",
       [](const fs::path& t) {
         return std::vector<std::string>{"gif", "pic.bmp", "-o", t.string()};
       },
       true},
      {"reduce",
       [](const fs::path& t) {
         return std::vector<std::string>{"reduce", "pic.bmp", "-o", t.string()};
       },
       true},
      {"samples",
       [](const fs::path& t) {
         return std::vector<std::string>{"samples", "--key", std::string(kKey), t.parent_path().string()};
       },
       true},
      {"batch outputs",
       [](const fs::path& t) {
         return std::vector<std::string>{"batch", "--key", std::string(kKey),        "--decimal-separator",
                                         ",",     "-o",    t.parent_path().string(), "a.txt"};
       },
       false},
  };
  return writers;
}

// The file each writer makes in `folder`.
fs::path TargetIn(const Writer& writer, const fs::path& folder) {
  const std::string name = writer.name;
  if (name == "samples") return folder / "OC-2026-0001.txt";
  if (name == "batch outputs") return folder / "OC-2026-0001 OC.txt";
  return folder / ("out." + name);
}

void ExpectFailureKeeps(const std::string& what, int exitCode, const std::string& err,
                        const std::string& message, const fs::path& folder,
                        const std::vector<std::string>& before,
                        const std::map<std::string, std::string>& kept) {
  EXPECT_EQ(exitCode, 1) << what << "\n" << err;
  EXPECT_NE(err.find(message + ".\n"), std::string::npos) << what << ": expected " << message << "\n" << err;
  EXPECT_EQ(Entries(folder), before) << what;
  for (const auto& [file, bytes] : kept) EXPECT_EQ(FileBytes(folder / file), bytes) << what << ": " << file;
}

TEST_F(FileFaultTest, MissingFolderAndTooLongNameAreCannotCreateFile) {
  for (const Writer& writer : Writers()) {
    if (!writer.replaces || std::string(writer.name) == "samples") continue;  // these make their folder
    for (const fs::path& target : {dir_ / "missing" / ("x." + std::string(writer.name)),
                                   dir_ / (std::string(252, 'n') + "." + writer.name)}) {
      const std::vector<std::string> before = Entries(dir_);
      const Run run = RunCli(writer.args(target));
      ExpectFailureKeeps(writer.name, run.exitCode, run.err, "Cannot create file " + target.string(), dir_,
                         before, {});
      ResetOutputFolder();
    }
  }
}

// Read-only places refuse a user without rights; root ignores file modes,
// so the program then runs as nobody.
TEST_F(FileFaultTest, ReadOnlyFolderAndFileAreRefused) {
  std::string asUser;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0)
      GTEST_SKIP() << "root without setpriv to drop rights";
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  for (const Writer& writer : Writers()) {
    const std::string name = writer.name;
    const fs::path folder = dir_ / ("ro-" + name);
    fs::create_directory(folder);
    const fs::path target = TargetIn(writer, folder);
    PutFile(target, "old bytes");
    // A read-only folder.
    ::chmod(folder.c_str(), 0555);
    Run run = RunCli(writer.args(target), asUser);
    const std::string expected = name == "batch outputs"
                                     ? "Cannot create file " + (folder / "OC-2026-0001 OC (2).txt").string()
                                     : "Cannot create file " + target.string();
    ExpectFailureKeeps(name + " in a read-only folder", run.exitCode, run.err, expected, folder,
                       {target.filename().string()}, {{target.filename().string(), "old bytes"}});
    // A read-only file in a folder anyone may write to.
    if (writer.replaces) {
      ::chmod(folder.c_str(), 0777);
      ::chmod(target.c_str(), 0444);
      run = RunCli(writer.args(target), asUser);
      ExpectFailureKeeps(name + " over a read-only file", run.exitCode, run.err,
                         "Cannot create file " + target.string(), folder, {target.filename().string()},
                         {{target.filename().string(), "old bytes"}});
    }
    ResetOutputFolder();
  }
}

// A full device: a small tmpfs, filled up after the old file was written.
// (Where none can be mounted, the writer's own tests use the file size limit.)
TEST_F(FileFaultTest, FullDeviceKeepsTheOldFileAndLeavesNothing) {
  for (const Writer& writer : Writers()) {
    const std::string name = writer.name;
    telso::testing::SmallDevice device(dir_ / ("small-" + name), 64 * 1024);
    if (!device.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const fs::path target = TargetIn(writer, device.Dir());
    std::map<std::string, std::string> kept;
    if (writer.replaces) {
      PutFile(target, "old bytes");
      kept[target.filename().string()] = "old bytes";
    }
    {
      std::ofstream filler(device.Dir() / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    const std::vector<std::string> before = Entries(device.Dir());
    const Run run = RunCli(writer.args(target));
    ExpectFailureKeeps(name + " on a full device", run.exitCode, run.err, "Stream write error", device.Dir(),
                       before, kept);
    ResetOutputFolder();
  }
}

// Past the file-size limit a write fails (and would end the process by its
// signal): every writer reports it as a write error and leaves nothing. The
// messages go through a pipe, which the limit does not touch.
TEST_F(FileFaultTest, FileSizeLimitIsAWriteErrorAndLeavesNothing) {
  for (const Writer& writer : Writers()) {
    const std::string name = writer.name;
    const fs::path folder = dir_ / ("limited-" + name);
    fs::create_directories(folder);
    const fs::path target = TargetIn(writer, folder);
    std::map<std::string, std::string> kept;
    if (writer.replaces) {
      PutFile(target, "old bytes");
      kept[target.filename().string()] = "old bytes";
    }
    const std::vector<std::string> before = Entries(folder);
    std::string command = "cd " + Quote(dir_.string()) +
                          " && (ulimit -f 0; env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C " +
                          Quote(TELSO_CLI_PATH);
    for (const auto& a : writer.args(target)) command += " " + Quote(a);
    command += " 2>&1 >/dev/null; echo \"exit $?\") | cat >" + Quote((dir_ / "err").string());
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
    std::string err = FileBytes(dir_ / "err");
    const std::size_t status = err.rfind("exit ");
    ASSERT_NE(status, std::string::npos) << name;
    const int exitCode = std::stoi(err.substr(status + 5));
    err.resize(status);
    ExpectFailureKeeps(name + " past the file-size limit", exitCode, err, "Stream write error", folder,
                       before, kept);
    ResetOutputFolder();
  }
}

// Starts the program in the test's folder and kills it (-9) as soon as it
// holds a file open in `folder`. False when it ended before that.
bool KillWhileWriting(const fs::path& dir, const std::vector<std::string>& args, const fs::path& folder) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words = {"telso-oc-cli"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "LC_ALL=C"};
  for (char** e = environ; *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with("QT_QPA_PLATFORM=") &&
        !std::string_view(*e).starts_with("DISPLAY=")) {
      environment.push_back(*e);
    }
  }
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string where = dir.string();
  const std::string inside = folder.string() + "/";
  const pid_t child = ::fork();
  if (child == 0) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (::chdir(where.c_str()) != 0 || devNull < 0 || ::dup2(devNull, 2) < 0) ::_exit(126);
    ::execve(TELSO_CLI_PATH, argv.data(), envp.data());
    ::_exit(127);
  }
  const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
  bool caught = false;
  while (!caught && ::waitpid(child, nullptr, WNOHANG) == 0) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator(fds, ec)) {
      std::error_code linkError;
      if (fs::read_symlink(fd.path(), linkError).string().starts_with(inside)) caught = true;
    }
    if (!caught) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  if (caught) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  return caught;
}

// A 24-bit BMP file of noise, large enough to take a while to write.
std::string NoiseBmp(int width, int height) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54u + static_cast<std::uint32_t>(stride * height);
  std::string bmp(size, '\0');
  auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      bmp[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  std::uint32_t state = 12345;
  for (std::size_t i = 54; i < bmp.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    bmp[i] = static_cast<char>(state >> 24);
  }
  return bmp;
}

// Killed while its files are open: the old file as it was, nothing beside
// it; in a batch, only complete files, each with the bytes a whole run writes.
TEST_F(FileFaultTest, KillDuringTheWriteLeavesOnlyCompleteFiles) {
  PutFile(dir_ / "big.bmp", NoiseBmp(2000, 1500));
  PutFile(dir_ / "pictures/out.gif", "old bytes");
  const bool pictureCaught =
      KillWhileWriting(dir_, {"gif", "big.bmp", "-o", "pictures/out.gif"}, dir_ / "pictures");
  EXPECT_EQ(FileBytes(dir_ / "pictures/out.gif"), "old bytes");
  EXPECT_EQ(Entries(dir_ / "pictures"), std::vector<std::string>{"out.gif"});

  std::map<std::string, std::string> reports;  // name -> bytes
  for (int i = 0; i < 120; ++i) {
    const std::string tag = "OC-KILL-" + std::to_string(1000 + i);
    const std::string bytes = WithTag(samples_[static_cast<std::size_t>(i) % samples_.size()], tag);
    PutFile(dir_ / "in" / ("r" + std::to_string(1000 + i) + ".txt"), bytes);
    reports[tag + " OC.txt"] = ReportOf(bytes);
  }
  const bool batchCaught = KillWhileWriting(
      dir_, {"batch", "--key", std::string(kKey), "--decimal-separator", ",", "-o", "out", "in"},
      dir_ / "out");
  for (const std::string& name : Entries(dir_ / "out")) {
    ASSERT_TRUE(name.ends_with(" OC.txt") || name.ends_with(" OC.gif")) << name;
    if (name.ends_with(".txt")) {
      EXPECT_EQ(FileBytes(dir_ / "out" / name), reports.at(name)) << name;
    } else {
      EXPECT_TRUE(
          telso::testing::HasSnapshotLayout(telso::testing::ReadBytes(dir_ / "out" / name), 1023, 369))
          << name;
    }
  }
  if (!pictureCaught || !batchCaught)
    GTEST_SKIP() << "a run ended before it could be caught with an open file";
}

// Two runs into one folder at the same time, with the same tags: every
// output is kept under a name of its own.
TEST_F(FileFaultTest, TwoBatchRunsIntoOneFolderKeepEveryOutput) {
  std::map<std::string, int> expected;  // report bytes -> count
  for (int i = 0; i < 40; ++i) {
    const std::string bytes =
        WithTag(samples_[static_cast<std::size_t>(i) % samples_.size()], "OC-SAME-" + std::to_string(i % 5));
    PutFile(dir_ / "in" / ("r" + std::to_string(100 + i) + ".txt"), bytes);
    expected[ReportOf(bytes)] += 2;
  }
  const std::string command = "cd " + Quote(dir_.string()) +
                              " && for run in 1 2; do env QT_QPA_PLATFORM=offscreen " +
                              Quote(TELSO_CLI_PATH) + " batch --key " + std::string(kKey) +
                              " --decimal-separator , --jobs 2 -o out in 2>/dev/null & done; wait";
  // Both exit 0 is checked by the outputs: 40 pairs each.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::map<std::string, int> found;
  int charts = 0;
  for (const std::string& name : Entries(dir_ / "out")) {
    if (name.ends_with(".txt")) {
      ++found[FileBytes(dir_ / "out" / name)];
      const std::string chart = name.substr(0, name.size() - 4) + ".gif";
      EXPECT_TRUE(fs::exists(dir_ / "out" / chart)) << name;
    } else {
      ASSERT_TRUE(name.ends_with(".gif")) << name;
      ++charts;
    }
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(charts, 80);
}

// Names held by links in OUTDIR are taken, never written through; no
// writer follows a link under its target's name.
TEST_F(FileFaultTest, NoWriterWritesThroughLinks) {
  fs::create_symlink(dir_ / "outside-new", dir_ / "out" / "OC-2026-0001 OC.txt");
  PutFile(dir_ / "outside-old", "theirs");
  fs::create_symlink(dir_ / "outside-old", dir_ / "out" / "OC-2026-0001 OC (2).gif");
  const Run run =
      RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "-o", "out", "a.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "outside-new"));
  EXPECT_EQ(FileBytes(dir_ / "outside-old"), "theirs");
  EXPECT_EQ(FileBytes(dir_ / "out" / "OC-2026-0001 OC (3).txt"), ReportOf(samples_[0].bytes));
  EXPECT_EQ(Entries(dir_ / "out"),
            (std::vector<std::string>{"OC-2026-0001 OC (2).gif", "OC-2026-0001 OC (3).gif",
                                      "OC-2026-0001 OC (3).txt", "OC-2026-0001 OC.txt"}));

  // The samples replace a link under a sample's name by the file.
  fs::create_directory(dir_ / "data");
  fs::create_symlink(dir_ / "outside-old", dir_ / "data" / "OC-2026-0002.txt");
  ASSERT_EQ(RunCli({"samples", "--key", std::string(kKey), "data"}).exitCode, 0);
  EXPECT_EQ(FileBytes(dir_ / "outside-old"), "theirs");
  EXPECT_FALSE(fs::is_symlink(dir_ / "data" / "OC-2026-0002.txt"));
  EXPECT_EQ(FileBytes(dir_ / "data" / "OC-2026-0002.txt"), samples_[1].bytes);
}

// Folders that cannot be read are named, the rest is done, exit status 1.
TEST_F(FileFaultTest, UnreadableFoldersAreReportedByName) {
  std::string asUser;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0)
      GTEST_SKIP() << "root without setpriv to drop rights";
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  fs::permissions(dir_, fs::perms::all);
  PutFile(dir_ / "in/b.txt", samples_[1].bytes);
  fs::create_directories(dir_ / "in/locked");
  PutFile(dir_ / "in/locked/c.txt", samples_[2].bytes);
  fs::create_directories(dir_ / "closed");
  ::chmod((dir_ / "in/locked").c_str(), 0);
  ::chmod((dir_ / "closed").c_str(), 0);
  const Run run = RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "-o",
                          (dir_ / "out").string(), "in", "closed"},
                         asUser);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("[1/3] closed\nclosed: Cannot read folder closed.\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[2/3] in/b.txt\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[3/3] in/locked\nin/locked: Cannot read folder in/locked.\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(FileBytes(dir_ / "out/OC-2026-0002 OC.txt"), ReportOf(samples_[1].bytes));
}

// One file is done once, however it is named; a file name that is not
// UTF-8 is shown escaped in the table; tags too long for a file name are
// shortened, and stay apart.
TEST_F(FileFaultTest, BatchNamesAndTableHoldForAnyInput) {
  const std::string latin(250, 'L');
  std::string cyrillic;
  for (int i = 0; i < 200; ++i) cyrillic += "\xDF";  // Windows-1251 capital ya
  PutFile(dir_ / "in/\xFF-latin.txt", WithTag(samples_[0], latin));
  PutFile(dir_ / "in/latin-again.txt", WithTag(samples_[1], latin));
  PutFile(dir_ / "in/cyrillic.txt", WithTag(samples_[2], cyrillic));
  PutFile(dir_ / "in/cyrillic-again.txt", WithTag(samples_[3], cyrillic));
  fs::create_symlink(dir_ / "in/cyrillic.txt", dir_ / "link.txt");
  const Run run =
      RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "--csv", "table.csv", "-o",
              "out", "in", "link.txt", (dir_ / "in/cyrillic.txt").string(), "./in/latin-again.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int progressLines = 0;
  for (std::size_t at = 0; (at = run.err.find("\n[", at)) != std::string::npos; ++at) ++progressLines;
  EXPECT_EQ(progressLines + (run.err.starts_with("[") ? 1 : 0), 4) << run.err;

  const std::vector<std::string> names = Entries(dir_ / "out");
  ASSERT_EQ(names.size(), 8u);
  std::map<std::string, int> reports;
  for (const std::string& name : names) {
    EXPECT_LE(name.size(), 255u);
    if (name.ends_with(".txt")) ++reports[FileBytes(dir_ / "out" / name)];
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string bytes = FileBytes(dir_ / "in" /
                                        (i == 0   ? "\xFF-latin.txt"
                                         : i == 1 ? "latin-again.txt"
                                         : i == 2 ? "cyrillic.txt"
                                                  : "cyrillic-again.txt"));
    EXPECT_EQ(reports[ReportOf(bytes)], 1) << i;
  }
  // Shortened by whole characters to the longest name the file system takes.
  std::string ya;
  for (int i = 0; i < 124; ++i) ya += "\xD0\xAF";
  for (const std::string& name : {std::string(248, 'L') + " OC.txt", std::string(244, 'L') + " OC (2).gif",
                                  ya + " OC.gif", ya.substr(0, 244) + " OC (2).txt"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }

  const std::string csv = FileBytes(dir_ / "table.csv");
  EXPECT_EQ(telso::analysis::ShowAsUtf8(csv), csv) << "the table is not valid UTF-8";
  EXPECT_NE(csv.find("\r\nin/\\xFF-latin.txt;" + latin + ";"), std::string::npos) << csv;
}

// Progress lines into a pipe nobody reads (`batch ... 2>&1 | head -1`) are
// lost, and the run goes on: every output, the table and the book are
// written.
TEST_F(FileFaultTest, BatchWritesEverythingWhenNobodyReadsItsProgress) {
  for (int i = 0; i < 40; ++i) {
    PutFile(dir_ / "in" / ("r" + std::to_string(100 + i) + ".txt"),
            WithTag(samples_[static_cast<std::size_t>(i) % samples_.size()], "OC-P-" + std::to_string(i)));
  }
  std::vector<std::string> words = {"telso-oc-cli",
                                    "batch",
                                    "--key",
                                    std::string(kKey),
                                    "--decimal-separator",
                                    ",",
                                    "--csv",
                                    "table.csv",
                                    "--pdf-book",
                                    "book.pdf",
                                    "-o",
                                    "out",
                                    "in"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // nobody reads
  const std::string where = dir_.string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (::chdir(where.c_str()) != 0 || devNull < 0 || ::dup2(devNull, 1) < 0 || ::dup2(ends[1], 2) < 0) {
      ::_exit(126);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C", 1);
    ::execv(TELSO_CLI_PATH, argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Entries(dir_ / "out").size(), 80u);
  const std::string table = FileBytes(dir_ / "table.csv");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 41) << table;
  EXPECT_TRUE(FileBytes(dir_ / "book.pdf").starts_with("%PDF-"));
}

// Under a process limit only some threads, or none, can be started: the
// run does every record all the same, with the messages of any other run.
TEST_F(FileFaultTest, BatchDoesEveryRecordUnderAProcessLimit) {
  std::string asUser;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0)
      GTEST_SKIP() << "root without setpriv to drop rights";
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  if (std::system("command -v prlimit >/dev/null") != 0) GTEST_SKIP() << "no prlimit";
  for (int i = 0; i < 12; ++i) {
    PutFile(dir_ / "in" / ("r" + std::to_string(100 + i) + ".txt"),
            WithTag(samples_[static_cast<std::size_t>(i) % samples_.size()], "OC-L-" + std::to_string(i)));
  }
  for (const int processes : {1, 3}) {
    ResetOutputFolder();
    const Run run = RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "--jobs", "256",
                            "--pdf-book", "out/book.pdf", "-o", "out", "in"},
                           asUser + "prlimit --nproc=" + std::to_string(processes));
    EXPECT_EQ(run.exitCode, 0) << processes << "\n" << run.err;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < run.err.size(); at = run.err.find('\n', at) + 1) {
      if (!run.err.compare(at, 3, "QSt")) continue;  // Qt's note of its runtime folder
      EXPECT_EQ(run.err[at], '[') << processes << "\n" << run.err;
      ++lines;
    }
    EXPECT_EQ(lines, 12u) << processes;
    EXPECT_EQ(Entries(dir_ / "out").size(), 25u) << processes;
  }
}

// Under address-space limits from too small for Qt to start to enough for
// a few threads: a run never ends by a signal; it fails as a whole or record
// by record with "Out of memory", or does every record.
TEST_F(FileFaultTest, BatchUnderAMemoryLimitFailsByMessageOnly) {
  if (std::system("command -v prlimit >/dev/null") != 0) GTEST_SKIP() << "no prlimit";
  for (int i = 0; i < 12; ++i) {
    PutFile(dir_ / "in" / ("r" + std::to_string(100 + i) + ".txt"),
            WithTag(samples_[static_cast<std::size_t>(i) % samples_.size()], "OC-M-" + std::to_string(i)));
  }
  for (const int megabytes : {100, 150, 180, 200, 250, 400, 1000}) {
    ResetOutputFolder();
    const Run run = RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "--jobs", "256",
                            "--pdf", "--pdf-book", "book.pdf", "--csv", "table.csv", "-o", "out", "in"},
                           "prlimit --as=" + std::to_string(megabytes << 20));
    const std::string what = std::to_string(megabytes) + " MiB";
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << what << ": " << run.exitCode << "\n" << run.err;
    for (std::size_t at = 0; at < run.err.size(); at = run.err.find('\n', at) + 1) {
      const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
      if (line.starts_with("[") || line.starts_with("QStandardPaths:")) continue;
      EXPECT_TRUE(line.ends_with("Out of memory.") || line == "No record for the protocol book book.pdf.")
          << what << ": " << line;
    }
    if (run.exitCode == 0) {
      EXPECT_EQ(Entries(dir_ / "out").size(), 36u) << what;
    }
  }
}

// The pool changes nothing: outputs, names, table and messages are those of
// one thread.
TEST_F(FileFaultTest, BatchOnManyThreadsEqualsOneThread) {
  for (int i = 0; i < 30; ++i) {
    PutFile(
        dir_ / "in" / ("r" + std::to_string(100 + i) + ".txt"),
        WithTag(samples_[static_cast<std::size_t>(i) % samples_.size()], "OC-T-" + std::to_string(i % 7)));
  }
  PutFile(dir_ / "in/r115.txt", "not a record");
  PutFile(dir_ / "one/OC-T-3 OC (2).gif", "taken");
  fs::copy(dir_ / "one", dir_ / "many", fs::copy_options::recursive);
  const std::vector<std::string> common = {"batch", "--key", std::string(kKey), "--decimal-separator", ","};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = common;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const Run one = RunCli(with({"--jobs", "1", "--csv", "one.csv", "-o", "one", "in"}));
  const Run many = RunCli(with({"--jobs", "5", "--csv", "many.csv", "-o", "./many//", "in"}));
  EXPECT_EQ(one.exitCode, 1);
  EXPECT_EQ(many.exitCode, 1);
  EXPECT_EQ(many.err, one.err);
  EXPECT_EQ(FileBytes(dir_ / "many.csv"), FileBytes(dir_ / "one.csv"));
  ASSERT_EQ(Entries(dir_ / "many"), Entries(dir_ / "one"));
  for (const std::string& name : Entries(dir_ / "one")) {
    EXPECT_EQ(FileBytes(dir_ / "many" / name), FileBytes(dir_ / "one" / name)) << name;
  }
  EXPECT_EQ(Entries(dir_ / "one").size(), 59u);
  for (const char* jobs : {"0", "-1", "x", "257"}) {
    EXPECT_EQ(RunCli(with({"--jobs", jobs, "-o", "x", "in"})).exitCode, 2) << jobs;
  }
}

// What a name holds: the kind of node, or nothing.
std::string NodeOf(const fs::path& path) {
  struct stat s {};
  if (::lstat(path.c_str(), &s) != 0) return "nothing";
  if (S_ISLNK(s.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISFIFO(s.st_mode)) return "pipe";
  if (S_ISCHR(s.st_mode)) return "device " + std::to_string(s.st_rdev);
  if (S_ISDIR(s.st_mode)) return "folder";
  return "file " + FileBytes(path);
}

// No output replaces an input of its run, an output of this run or an
// earlier one, or the run's other table or book: refused before anything
// is written, with the name; so are a table and a book that cannot be
// created.
TEST_F(FileFaultTest, NoOutputReplacesAnInputOrAnotherOutput) {
  const std::vector<std::string> batch = {"batch", "--key", std::string(kKey), "--decimal-separator", ","};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = batch;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  ASSERT_EQ(RunCli(with({"--pdf", "-o", "earlier", "a.txt"})).exitCode, 0);
  PutFile(dir_ / "in/b.txt", samples_[1].bytes);
  const std::string picture = FileBytes(dir_ / "pic.bmp");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    fs::path refused;
  };
  const std::vector<Case> cases = {
      {"book over an input", with({"--pdf-book", "a.txt", "-o", "new", "a.txt"}), dir_ / "a.txt"},
      {"table over an input found in a folder", with({"--csv", "in/b.txt", "-o", "new", "in"}),
       dir_ / "in/b.txt"},
      {"table over an input by another spelling", with({"--csv", "./in//b.txt", "-o", "new", "in"}),
       dir_ / "./in//b.txt"},
      {"table over an earlier output",
       with({"--csv", "earlier/OC-2026-0001 OC.txt", "-o", "earlier", "a.txt"}),
       dir_ / "earlier/OC-2026-0001 OC.txt"},
      {"book under the name of this run's output",
       with({"--pdf-book", "earlier/OC-2026-0001 OC (2).pdf", "--pdf", "-o", "earlier", "a.txt"}),
       dir_ / "earlier/OC-2026-0001 OC (2).pdf"},
      {"book over the table", with({"--csv", "t.csv", "--pdf-book", "t.csv", "-o", "new", "a.txt"}),
       dir_ / "t.csv"},
      {"protocol over its record",
       {"protocol", "--key", std::string(kKey), "a.txt", "-o", "a.txt"},
       dir_ / "a.txt"},
      {"chart over its record",
       {"chart", "--key", std::string(kKey), "./a.txt", "-o", "a.txt"},
       dir_ / "a.txt"},
      {"book in a missing folder", with({"--pdf-book", "missing/b.pdf", "-o", "new", "a.txt"}),
       dir_ / "missing/b.pdf"},
      {"table in a missing folder", with({"--csv", "missing/t.csv", "-o", "new", "a.txt"}),
       dir_ / "missing/t.csv"},
      {"gif over its picture", {"gif", "pic.bmp", "-o", "./pic.bmp"}, dir_ / "./pic.bmp"},
      {"reduction over its picture", {"reduce", "pic.bmp", "-o", "pic.bmp"}, dir_ / "pic.bmp"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> before = Entries(dir_);
    const std::vector<std::string> earlier = Entries(dir_ / "earlier");
    const Run run = RunCli(c.args);
    ExpectFailureKeeps(c.what, run.exitCode, run.err, "Cannot create file " + c.refused.string(), dir_,
                       before,
                       {{"a.txt", samples_[0].bytes}, {"in/b.txt", samples_[1].bytes}, {"pic.bmp", picture}});
    EXPECT_EQ(Entries(dir_ / "earlier"), earlier) << c.what;
  }
}

// A device, a named pipe or a link to one under an output's name is never
// replaced and never blocks a run; the refusal names it.
TEST_F(FileFaultTest, NoWriterReplacesADeviceOrAPipe) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0666), 0);
  fs::create_symlink("/dev/null", dir_ / "to-null");
  fs::create_symlink(dir_ / "pipe", dir_ / "to-pipe");
  std::vector<std::string> targets = {"pipe", "to-null", "to-pipe"};
  if (::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) targets.push_back("null");
  std::vector<Writer> writers;
  for (const Writer& writer : Writers()) {
    if (writer.replaces && std::string(writer.name) != "samples") writers.push_back(writer);
  }
  writers.push_back({"book",
                     [](const fs::path& t) {
                       return std::vector<std::string>{
                           "batch", "--key",      std::string(kKey), "--decimal-separator",
                           ",",     "--pdf-book", t.string(),        "-o",
                           "out",   "a.txt"};
                     },
                     true});
  writers.push_back({"protocol",
                     [](const fs::path& t) {
                       return std::vector<std::string>{
                           "protocol", "--key", std::string(kKey), "--decimal-separator", ",",
                           "a.txt",    "-o",    t.string()};
                     },
                     true});
  for (const Writer& writer : writers) {
    for (const std::string& name : targets) {
      const std::string before = NodeOf(dir_ / name);
      const Run run = RunCli(writer.args(dir_ / name), "timeout 60");
      const std::string what = std::string(writer.name) + " to " + name;
      EXPECT_EQ(run.exitCode, 1) << what << "\n" << run.err;
      EXPECT_NE(run.err.find("Cannot create file " + (dir_ / name).string() + ".\n"), std::string::npos)
          << what << "\n"
          << run.err;
      EXPECT_EQ(NodeOf(dir_ / name), before) << what;
      ResetOutputFolder();
    }
  }
  EXPECT_EQ(NodeOf("/dev/null"), "device " + std::to_string(::makedev(1, 3)));
}

// Output names are the bytes given, whether or not they are UTF-8: no
// other file is written, none replaced.
TEST_F(FileFaultTest, OutputNamesAreTheBytesGiven) {
  const std::string replacement = "\xEF\xBF\xBD";  // what a name decoded as UTF-8 would turn a bad byte into
  for (const std::string& name : {"bad" + replacement + ".pdf", "c" + replacement + ".gif", "o" + replacement,
                                  "t" + replacement + ".csv", "b" + replacement + ".pdf"}) {
    PutFile(dir_ / name, "theirs");
  }
  const std::vector<std::string> common = {"--key", std::string(kKey), "--decimal-separator", ","};
  auto with = [&](const std::string& command, std::vector<std::string> extra) {
    std::vector<std::string> args = {command};
    args.insert(args.end(), common.begin(), common.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  for (const auto& args :
       {with("protocol", {"a.txt", "-o", "bad\xFF.pdf"}), with("chart", {"a.txt", "-o", "c\xFE.gif"}),
        with("batch", {"--pdf", "--csv", "t\xFA.csv", "--pdf-book", "b\xF9.pdf", "-o", "o\xFB", "a.txt"})}) {
    const Run run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0) << args.front() << "\n" << run.err;
  }
  EXPECT_TRUE(FileBytes(dir_ / "bad\xFF.pdf").starts_with("%PDF-"));
  EXPECT_TRUE(telso::testing::HasSnapshotLayout(telso::testing::ReadBytes(dir_ / "c\xFE.gif"), 1023, 369));
  EXPECT_EQ(FileBytes(dir_ / "o\xFB/OC-2026-0001 OC.txt"), ReportOf(samples_[0].bytes));
  EXPECT_EQ(Entries(dir_ / "o\xFB").size(), 3u);
  EXPECT_TRUE(FileBytes(dir_ / "t\xFA.csv").starts_with(telso::analysis::ResultCsvStart()));
  EXPECT_TRUE(FileBytes(dir_ / "b\xF9.pdf").starts_with("%PDF-"));
  for (const std::string& name : {"bad" + replacement + ".pdf", "c" + replacement + ".gif",
                                  "t" + replacement + ".csv", "b" + replacement + ".pdf"}) {
    EXPECT_EQ(FileBytes(dir_ / name), "theirs") << name;
  }
  EXPECT_EQ(FileBytes(dir_ / ("o" + replacement)), "theirs");
}

// An OUTDIR whose names cannot be looked at (a path too long for the
// system; for a user without rights, a folder on the way that may not be
// searched) fails each record as "Cannot create file", and ends.
TEST_F(FileFaultTest, OutputFolderThatCannotBeLookedIntoFails) {
  std::string deep = "deep";
  while (deep.size() < 4200) deep += "/" + std::string(200, 'd');
  ASSERT_EQ(std::system(("cd " + Quote(dir_.string()) + " && mkdir -p " + Quote(deep)).c_str()), 0);
  const std::vector<std::string> batch = {"batch", "--key", std::string(kKey), "--decimal-separator", ","};
  auto into = [&](const std::string& folder) {
    std::vector<std::string> args = batch;
    args.insert(args.end(), {"-o", folder, "a.txt"});
    return args;
  };
  Run run = RunCli(into(deep), "timeout 60");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(
      run.err.find("a.txt: Cannot create file " + (dir_ / deep / "OC-2026-0001 OC.txt").string() + ".\n"),
      std::string::npos)
      << run.err.substr(0, 300);

  std::string asUser;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0)
      GTEST_SKIP() << "root without setpriv to drop rights";
    asUser = "timeout 60 setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  fs::permissions(dir_, fs::perms::all);
  fs::create_directories(dir_ / "locked/out");
  ::chmod((dir_ / "locked").c_str(), 0);
  run = RunCli(into("locked/out"), asUser.empty() ? "timeout 60" : asUser);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(
      run.err.find("a.txt: Cannot create file " + (dir_ / "locked/out/OC-2026-0001 OC.txt").string() + ".\n"),
      std::string::npos)
      << run.err;
}

// A low limit of open files costs no record.
TEST_F(FileFaultTest, FewOpenFilesAllowedFailNoRecord) {
  for (int i = 0; i < 40; ++i) {
    PutFile(dir_ / "in" / ("r" + std::to_string(100 + i) + ".txt"),
            WithTag(samples_[static_cast<std::size_t>(i) % samples_.size()], "OC-FD-" + std::to_string(i)));
  }
  const Run run = RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "--pdf", "--jobs",
                          "4", "-o", "out", "in"},
                         "ulimit -n 32 &&");
  EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
  EXPECT_EQ(run.err.find("Cannot create file"), std::string::npos);
  EXPECT_EQ(Entries(dir_ / "out").size(), 120u);
}

// OUTDIR inside an input folder or the folder itself, and a table there: a
// second run reads neither the outputs nor the table as records.
TEST_F(FileFaultTest, OutputsInsideAnInputFolderAreNoRecords) {
  PutFile(dir_ / "in/b.txt", samples_[1].bytes);
  PutFile(dir_ / "in/c.txt", samples_[2].bytes);
  const std::vector<std::string> args = {"batch",      "--key", std::string(kKey), "--decimal-separator",
                                         ",",          "--csv", "in/table.txt",    "-o",
                                         "in/reports", "in"};
  for (int run = 1; run <= 2; ++run) {
    const Run done = RunCli(args);
    EXPECT_EQ(done.exitCode, 0) << run << "\n" << done.err;
    EXPECT_NE(done.err.find("[1/2] in/b.txt\n[2/2] in/c.txt\n"), std::string::npos) << run << "\n"
                                                                                    << done.err;
    EXPECT_EQ(done.err.find("/3]"), std::string::npos) << run << "\n" << done.err;
  }
  EXPECT_EQ(Entries(dir_ / "in/reports").size(), 8u);
  const std::string table = FileBytes(dir_ / "in/table.txt");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);

  // OUTDIR the input folder itself: its records are read, its reports are not.
  PutFile(dir_ / "both/b.txt", samples_[1].bytes);
  for (int run = 1; run <= 2; ++run) {
    const Run done =
        RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "-o", "both", "both"});
    EXPECT_EQ(done.exitCode, 0) << run << "\n" << done.err;
    EXPECT_NE(done.err.find("[1/1] both/b.txt\n"), std::string::npos) << run << "\n" << done.err;
  }
  EXPECT_EQ(Entries(dir_ / "both").size(), 5u);
}

}  // namespace
