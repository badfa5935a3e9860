// AtomicFile on POSIX systems: an unnamed temporary file where the system
// has them (O_TMPFILE), otherwise one with a short hidden name, placed by
// link or rename relative to the folder's descriptor.
#include "core/graphics/AtomicFile.h"

#include "core/graphics/AtomicFileParts.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telso::graphics {

namespace fs = std::filesystem;

using detail::AbsoluteOf;
using detail::CannotCreate;
using detail::CannotWrite;
using detail::IsFileName;
using detail::RandomCharacters;
using detail::SameFolder;

std::size_t MaxFileNameBytes(const fs::path& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

namespace {

// A file or folder that could not be opened: for want of descriptors, or
// because of the place.
[[noreturn]] void CannotOpen(const fs::path& path) {
  if (errno == EMFILE || errno == ENFILE) throw ETooManyOpenFiles();
  CannotCreate(path);
}

// Opens the folder to work relative to it; a folder that may be searched
// but not read is still usable.
int OpenFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// Gives an unnamed file a name; false with errno set when it cannot.
bool LinkUnnamed(int fd, int folderFd, const char* name) {
#ifdef O_TMPFILE
  if (::linkat(fd, "", folderFd, name, AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT && errno != EPERM) return false;
  // Without the right to link by descriptor, the same through /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), folderFd, name, AT_SYMLINK_FOLLOW) == 0;
#else
  (void)fd;
  (void)folderFd;
  (void)name;
  errno = ENOTSUP;
  return false;
#endif
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a name in the folder holds, as far as replacing it goes.
enum class Holder { kNothing, kRegularFile, kLink, kOther };

// A link is replaced by the file, not written through, but only when it
// leads to a regular file or nowhere: one that leads to a device, a pipe or
// a folder is taken for what it leads to. Nothing is opened, so that a
// named pipe cannot block.
Holder HolderOf(int folderFd, const char* leaf, struct stat& status) {
  if (::fstatat(folderFd, leaf, &status, AT_SYMLINK_NOFOLLOW) != 0) return Holder::kNothing;
  if (S_ISREG(status.st_mode)) return Holder::kRegularFile;
  if (!S_ISLNK(status.st_mode)) return Holder::kOther;
  struct stat linked {};
  if (::fstatat(folderFd, leaf, &linked, 0) != 0 || S_ISREG(linked.st_mode)) return Holder::kLink;
  return Holder::kOther;
}

}  // namespace

AtomicFile::AtomicFile(const fs::path& target, Sync sync) : target_(AbsoluteOf(target)), sync_(sync) {
  folder_ = target_.parent_path();
  const fs::path leaf = target_.filename();
  if (!IsFileName(leaf)) CannotCreate(target_);
  folderFd_ = OpenFolder(folder_);
  if (folderFd_ < 0) CannotOpen(target_);
  try {
    if (leaf.native().size() > MaxFileNameBytes(folder_)) CannotCreate(target_);
    // Only a regular file (or a link) is ever replaced: never a folder, a
    // device or a named pipe, whoever runs the program.
    struct stat existing {};
    const Holder holder = HolderOf(folderFd_, leaf.c_str(), existing);
    if (holder == Holder::kOther) CannotCreate(target_);
    if (holder == Holder::kRegularFile) {
      // A file we could not open for writing is not replaced either.
      if (::faccessat(folderFd_, leaf.c_str(), W_OK, AT_EACCESS) != 0) CannotCreate(target_);
      keptMode_ = existing.st_mode & 07777;
      keepMode_ = true;
    }
    OpenTemporary();
    if (keepMode_ && ::fchmod(fd_, keptMode_) != 0) CannotCreate(target_);
  } catch (...) {
    Discard();
    throw;
  }
}

AtomicFile::AtomicFile(const InFolder& place, Sync sync) : sync_(sync) {
  folder_ = AbsoluteOf(place.folder);
  folderFd_ = OpenFolder(folder_);
  if (folderFd_ < 0) CannotOpen(folder_);
  try {
    OpenTemporary();
  } catch (...) {
    Discard();
    throw;
  }
}

void AtomicFile::OpenTemporary() {
#ifdef O_TMPFILE
  // An unnamed file is only of use if it can be given a name later: by its
  // descriptor (a right root has) or through /proc.
  static const bool canLinkUnnamed = ::geteuid() == 0 || ::access("/proc/self/fd", X_OK) == 0;
  const bool unnamed = canLinkUnnamed && !detail::NamedTemporaries();
  if (unnamed) fd_ = ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  const bool unsupported =
      !unnamed || (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL));
#else
  const bool unsupported = true;
#endif
  if (unsupported) {
    while (fd_ < 0) {
      temporaryName_ = ".~" + RandomCharacters();
      fd_ = ::openat(folderFd_, temporaryName_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) temporaryName_.clear();
  }
  if (fd_ < 0) CannotOpen(target_.empty() ? folder_ : target_);
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() noexcept {
  if (!committed_ && !temporaryName_.empty() && folderFd_ >= 0) {
    ::unlinkat(folderFd_, temporaryName_.c_str(), 0);
  }
  temporaryName_.clear();
  if (fd_ >= 0) ::close(fd_);
  if (folderFd_ >= 0) ::close(folderFd_);
  fd_ = -1;
  folderFd_ = -1;
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) {
  if (failed_ || committed_ || fd_ < 0) CannotWrite();
  if (!WriteAll(fd_, bytes)) {
    failed_ = true;
    CannotWrite();
  }
}

void AtomicFile::SyncWritten() {
  if (failed_ || committed_ || fd_ < 0) CannotWrite();
  if (sync_ == Sync::kEachFile && ::fdatasync(fd_) != 0) {
    failed_ = true;
    CannotWrite();
  }
}

void AtomicFile::SyncIfOwn() {
  if (failed_ || fd_ < 0) CannotWrite();
  if (sync_ == Sync::kEachFile && ::fsync(fd_) != 0) {
    failed_ = true;
    CannotWrite();
  }
}

void AtomicFile::Commit() {
  if (committed_) throw std::logic_error("AtomicFile committed twice");
  if (target_.empty()) throw std::logic_error("AtomicFile without a target");
  SyncIfOwn();
  const std::string leaf = target_.filename().string();
  if (temporaryName_.empty()) {
    // Unnamed: straight under the name when it is free, otherwise under a
    // temporary name first, which then replaces the target in one step.
    if (LinkUnnamed(fd_, folderFd_, leaf.c_str())) {
      committed_ = true;
    } else {
      if (errno != EEXIST) CannotCreate(target_);
      for (;;) {
        temporaryName_ = ".~" + RandomCharacters();
        if (LinkUnnamed(fd_, folderFd_, temporaryName_.c_str())) break;
        if (errno != EEXIST) {
          temporaryName_.clear();
          CannotCreate(target_);
        }
      }
    }
  }
  if (!committed_) {
    // What the name holds may have changed since the file was opened.
    struct stat existing {};
    if (HolderOf(folderFd_, leaf.c_str(), existing) == Holder::kOther) {
      Discard();
      CannotCreate(target_);
    }
    if (::renameat(folderFd_, temporaryName_.c_str(), folderFd_, leaf.c_str()) != 0) {
      Discard();
      CannotCreate(target_);
    }
    committed_ = true;
  }
  temporaryName_.clear();
  if (sync_ == Sync::kEachFile) ::fsync(folderFd_);
  // The bytes are on the device and under the name: nothing is left to fail.
  Discard();
}

bool AtomicFile::CommitIfFree(const fs::path& name) {
  if (committed_) throw std::logic_error("AtomicFile committed twice");
  const fs::path absolute = AbsoluteOf(name);
  if (!SameFolder(absolute.parent_path(), folder_))
    throw std::logic_error("AtomicFile: name in another folder");
  const fs::path leaf = absolute.filename();
  if (!IsFileName(leaf) || leaf.native().size() > MaxFileNameBytes(folder_)) CannotCreate(absolute);
  SyncIfOwn();
  const bool linked = temporaryName_.empty()
                          ? LinkUnnamed(fd_, folderFd_, leaf.c_str())
                          : ::linkat(folderFd_, temporaryName_.c_str(), folderFd_, leaf.c_str(), 0) == 0;
  if (!linked) {
    if (errno == EEXIST) return false;
    CannotCreate(absolute);
  }
  if (!temporaryName_.empty()) ::unlinkat(folderFd_, temporaryName_.c_str(), 0);
  temporaryName_.clear();
  committed_ = true;
  if (sync_ == Sync::kEachFile) ::fsync(folderFd_);
  return true;
}

void AtomicFile::Withdraw(const fs::path& name) {
  if (!committed_ || fd_ < 0) return;
  const std::string leaf = AbsoluteOf(name).filename().string();
  struct stat mine {};
  struct stat held {};
  if (::fstat(fd_, &mine) == 0 && ::fstatat(folderFd_, leaf.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(mine, held)) {
    ::unlinkat(folderFd_, leaf.c_str(), 0);
  }
}

void SyncFileSystemOf(const fs::path& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0) CannotWrite();
#ifdef __linux__
  const bool synced = ::syncfs(fd) == 0;
#else
  ::sync();
  const bool synced = true;
#endif
  ::close(fd);
  if (!synced) CannotWrite();
}

}  // namespace telso::graphics
