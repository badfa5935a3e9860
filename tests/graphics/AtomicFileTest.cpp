// The atomic writer: whole files or none, the old file kept on every fault,
// nothing left beside it, names claimed only when free.
#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace telso::graphics {
namespace {

namespace fs = std::filesystem;
using telso::testing::Entries;
using telso::testing::FileBytes;
using telso::testing::PutFile;

// Each test with unnamed temporary files and with named ones (the systems
// without unnamed files).
class AtomicFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("telso-atomic-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    detail::UseNamedTemporariesForTesting(GetParam());
  }
  void TearDown() override {
    detail::UseNamedTemporariesForTesting(false);
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
};

unsigned ModeOf(const fs::path& file) {
  struct stat s {};
  ::lstat(file.c_str(), &s);
  return s.st_mode & 07777;
}

TEST_P(AtomicFileTest, CreatesAndReplacesWholeFilesKeepingTheOldMode) {
  const std::string longName(250, 'n');  // a legal name the temporary name must not lengthen
  for (const std::string& name : {std::string("a.gif"), longName}) {
    const fs::path file = dir_ / name;
    WriteFileAtomically(file, std::string_view("first"));
    EXPECT_EQ(FileBytes(file), "first");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(file), 0666u & ~mask);
    ::chmod(file.c_str(), 0640);
    WriteFileAtomically(file, std::string_view("second\0x", 8));
    EXPECT_EQ(FileBytes(file), std::string("second\0x", 8));
    EXPECT_EQ(ModeOf(file), 0640u);
  }
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"a.gif", longName}));

  // The streaming form: pieces appear only together, and only on commit.
  // Syncing what has been written so far changes nothing of that.
  for (const AtomicFile::Sync sync : {AtomicFile::Sync::kEachFile, AtomicFile::Sync::kByCaller}) {
    AtomicFile file(dir_ / "a.gif", sync);
    file.Write(std::string_view("th"));
    file.SyncWritten();
    file.Write(std::string_view("ird"));
    EXPECT_EQ(FileBytes(dir_ / "a.gif"), std::string("second\0x", 8));
    file.Commit();
    EXPECT_THROW(file.SyncWritten(), EWriteError);
    EXPECT_EQ(FileBytes(dir_ / "a.gif"), "third");
    WriteFileAtomically(dir_ / "a.gif", std::string_view("second\0x", 8));
  }
  {
    AtomicFile file(dir_ / "a.gif");
    file.Write(std::string_view("th"));
    file.Write(std::string_view("ird"));
    EXPECT_EQ(FileBytes(dir_ / "a.gif"), std::string("second\0x", 8));
    file.Commit();
  }
  EXPECT_EQ(FileBytes(dir_ / "a.gif"), "third");
  {
    AtomicFile dropped(dir_ / "a.gif");
    dropped.Write(std::string_view("lost"));
  }
  EXPECT_EQ(FileBytes(dir_ / "a.gif"), "third");
  EXPECT_EQ(Entries(dir_).size(), 2u);
}

// A link under the target's name is replaced by the file, never written
// through, whether it leads somewhere or nowhere.
TEST_P(AtomicFileTest, LinksAreReplacedNotFollowed) {
  PutFile(dir_ / "elsewhere", "theirs");
  fs::create_symlink(dir_ / "elsewhere", dir_ / "to-file");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  for (const char* name : {"to-file", "dangling"}) {
    WriteFileAtomically(dir_ / name, std::string_view("ours"));
    EXPECT_FALSE(fs::is_symlink(dir_ / name)) << name;
    EXPECT_EQ(FileBytes(dir_ / name), "ours");
  }
  EXPECT_EQ(FileBytes(dir_ / "elsewhere"), "theirs");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

// What a name holds: its kind of node and, for a device, its numbers.
std::string NodeOf(const fs::path& path) {
  struct stat s {};
  if (::lstat(path.c_str(), &s) != 0) return "nothing";
  if (S_ISLNK(s.st_mode)) return "link";
  if (S_ISFIFO(s.st_mode)) return "pipe";
  if (S_ISCHR(s.st_mode)) return "device " + std::to_string(s.st_rdev);
  if (S_ISDIR(s.st_mode)) return "folder";
  return S_ISREG(s.st_mode) ? "file" : "other";
}

// Nothing but a regular file is replaced: a device node, a named pipe and
// links to them or to a folder are refused with the target's name, stay as
// they were, and nothing is opened (a pipe without a reader would block).
TEST_P(AtomicFileTest, DevicesPipesAndLinksToThemAreNeverReplaced) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0666), 0);
  fs::create_directory(dir_ / "folder");
  fs::create_symlink("/dev/null", dir_ / "to-null");
  fs::create_symlink(dir_ / "pipe", dir_ / "to-pipe");
  fs::create_symlink(dir_ / "folder", dir_ / "to-folder");
  std::vector<std::string> targets = {"pipe", "to-null", "to-pipe", "to-folder"};
  // A device node of its own (the null device's numbers) where the system lets us make one.
  if (::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) targets.push_back("null");
  std::map<std::string, std::string> before;
  for (const std::string& name : targets) before[name] = NodeOf(dir_ / name);
  const std::vector<std::string> entries = Entries(dir_);
  for (const std::string& name : targets) {
    try {
      WriteFileAtomically(dir_ / name, std::string_view("lost"));
      ADD_FAILURE() << name << ": written";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file " + (dir_ / name).string());
    }
    EXPECT_EQ(NodeOf(dir_ / name), before[name]) << name;
  }
  EXPECT_EQ(Entries(dir_), entries);
  EXPECT_EQ(NodeOf("/dev/null"), "device " + std::to_string(::makedev(1, 3)));
}

// Without a descriptor left, the writer says so and blames no place; the
// old file is kept.
TEST_P(AtomicFileTest, NoDescriptorLeftIsNotAFileThatCannotBeCreated) {
  PutFile(dir_ / "out.txt", "old");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  std::exception_ptr failure;
  try {
    WriteFileAtomically(dir_ / "out.txt", std::string_view("new"));
  } catch (...) {
    failure = std::current_exception();
  }
  // The error is looked at once the descriptors are back: the sanitizers'
  // checks of a call may need one of their own.
  for (const int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  std::string message;
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const ETooManyOpenFiles& e) {
    message = e.what();
  } catch (const std::exception& e) {
    message = "other: " + std::string(e.what());
  }
  EXPECT_EQ(message, "Too many open files");
  EXPECT_EQ(FileBytes(dir_ / "out.txt"), "old");
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"out.txt"});
}

struct CreateFault {
  const char* what;
  std::function<fs::path(const fs::path& dir)> prepare;  // returns the target
};

// Every way the file cannot be created: the message names the full path,
// the old file is kept and nothing is left beside it.
TEST_P(AtomicFileTest, FilesThatCannotBeCreatedAreNamedInTheMessage) {
  const std::vector<CreateFault> faults = {
      {"missing folder", [](const fs::path& dir) { return dir / "no such folder" / "x.txt"; }},
      {"target is a folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "folder");
         return dir / "folder";
       }},
      {"name too long", [](const fs::path& dir) { return dir / std::string(256, 'n'); }},
      {"name too long in letters of two bytes",
       [](const fs::path& dir) {
         std::string name;
         for (int i = 0; i < 128; ++i) name += "\xD0\xAF";
         return dir / name;
       }},
      {"empty name", [](const fs::path& dir) { return dir / ""; }},
  };
  for (const auto& fault : faults) {
    PutFile(dir_ / "old.txt", "old");
    const fs::path target = fault.prepare(dir_);
    const std::vector<std::string> before = Entries(dir_);
    try {
      WriteFileAtomically(target, std::string_view("new"));
      ADD_FAILURE() << fault.what << ": no error";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file " + target.string()) << fault.what;
    }
    EXPECT_EQ(Entries(dir_), before) << fault.what;
    EXPECT_EQ(FileBytes(dir_ / "old.txt"), "old");
  }
}

// For a user without rights: a read-only file, even in a folder anyone may
// write to, and a read-only folder.
TEST_P(AtomicFileTest, ReadOnlyFilesAndFoldersAreRefused) {
  fs::permissions(dir_, fs::perms::all);
  const fs::path file = dir_ / "ro.txt";
  PutFile(file, "keep");
  ::chmod(file.c_str(), 0444);
  fs::create_directory(dir_ / "closed");
  ::chmod((dir_ / "closed").c_str(), 0555);
  auto attempt = [](const fs::path& target) {
    return [target] {
      try {
        WriteFileAtomically(target, std::string_view("lost"));
        return std::string("written");
      } catch (const EFCreateError& e) {
        return std::string(e.what());
      }
    };
  };
  const auto asNobody = telso::testing::RunAsNobody(attempt(file));
  if (!asNobody) {
    if (::access(file.c_str(), W_OK) == 0) GTEST_SKIP() << "may write any file and cannot drop that right";
    EXPECT_EQ(attempt(file)(), "Cannot create file " + file.string());
    EXPECT_EQ(attempt(dir_ / "closed" / "x")(), "Cannot create file " + (dir_ / "closed" / "x").string());
  } else {
    EXPECT_EQ(*asNobody, "Cannot create file " + file.string());
    EXPECT_EQ(*telso::testing::RunAsNobody(attempt(dir_ / "closed" / "x")),
              "Cannot create file " + (dir_ / "closed" / "x").string());
  }
  EXPECT_EQ(FileBytes(file), "keep");
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"closed", "ro.txt"}));
  EXPECT_TRUE(Entries(dir_ / "closed").empty());
}

// A full device: the write fails, the old file keeps every byte, and the
// half-written file is gone. A real one where a small tmpfs can be mounted,
// and the file size limit anywhere.
TEST_P(AtomicFileTest, FullDeviceKeepsTheOldFile) {
  const std::string old(3000, 'o');
  const std::vector<std::uint8_t> big(256 * 1024, 0x5A);
  {
    telso::testing::SmallDevice device(dir_ / "small", 64 * 1024);
    if (device.Mounted()) {
      PutFile(device.Dir() / "chart.gif", old);
      EXPECT_THROW(WriteFileAtomically(device.Dir() / "chart.gif", big), EWriteError);
      EXPECT_EQ(FileBytes(device.Dir() / "chart.gif"), old);
      EXPECT_EQ(Entries(device.Dir()), std::vector<std::string>{"chart.gif"});
    } else {
      std::cout << "[ NOTE     ] no tmpfs could be mounted; only the size limit is tried\n";
    }
  }
  PutFile(dir_ / "chart.gif", old);
  {
    telso::testing::FileSizeLimit limit(16 * 1024);
    try {
      WriteFileAtomically(dir_ / "chart.gif", big);
      ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
      EXPECT_EQ(std::string(e.what()), "Stream write error");
    }
  }
  EXPECT_EQ(FileBytes(dir_ / "chart.gif"), old);
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"chart.gif", "small"}));
}

// Killed in the middle of writing: nothing beside the old file.
TEST_P(AtomicFileTest, KillDuringTheWriteLeavesNothingBehind) {
  if (GetParam()) GTEST_SKIP() << "a named temporary file outlives a killed writer; unnamed ones do not";
  PutFile(dir_ / "out.gif", "old");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    AtomicFile file(dir_ / "out.gif");
    file.Write(std::vector<std::uint8_t>(1 << 20, 1));
    const char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(FileBytes(dir_ / "out.gif"), "old");
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"out.gif"});
}

// A name is claimed only when no directory entry holds it.
TEST_P(AtomicFileTest, CommitIfFreeClaimsOnlyFreeNames) {
  PutFile(dir_ / "file", "theirs");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  fs::create_directory(dir_ / "folder");
  // The folder in any spelling.
  AtomicFile file(AtomicFile::InFolder{dir_ / "folder" / ".." / ""}, AtomicFile::Sync::kByCaller);
  file.Write(std::string_view("mine"));
  for (const char* taken : {"file", "dangling", "folder"})
    EXPECT_FALSE(file.CommitIfFree(dir_ / taken)) << taken;
  SyncFileSystemOf(dir_);
  EXPECT_TRUE(file.CommitIfFree(dir_ / "." / "free"));
  EXPECT_EQ(FileBytes(dir_ / "free"), "mine");
  EXPECT_EQ(FileBytes(dir_ / "file"), "theirs");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"dangling", "file", "folder", "free"}));
  // Given back, the name is free again; a name held by another file is not touched.
  file.Withdraw(dir_ / "file");
  file.Withdraw(dir_ / "free");
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"dangling", "file", "folder"}));
  EXPECT_THROW(AtomicFile(dir_ / "x").CommitIfFree(dir_ / "folder" / "y"), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Named" : "Unnamed";
                         });

}  // namespace
}  // namespace telso::graphics
