#include "platform/graphics/AtomicFile.h"

#include "platform/graphics/Exceptions.h"
#include "platform/text/Utf8Path.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/random.h>
#endif
#include <unistd.h>
#endif

namespace telso::graphics {

namespace fs = std::filesystem;

namespace {

// Read at the moment a file is opened, so a change affects later opens and leaves files already
// open as they are. Atomic because other threads may be opening files meanwhile.
std::atomic<bool> namedTemporaries{false};

// Short enough that a target name of any legal length still leaves room
// in the folder's path, random enough that two writers never pick the same.
constexpr std::size_t kRandomCharacters = 8;

// 64 random bits: from the system's generator where there is one, which a
// program that saves one file pays a single call for; otherwise from a
// generator of the thread's own, seeded once.
std::uint64_t RandomBits() {
#ifdef __linux__
  // GRND_NONBLOCK makes the call fail instead of wait while the kernel's pool is not yet seeded;
  // that case and a short read both fall through to the generator below.
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
#endif
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return generator();
}

// Peels off base-36 digits, lowest first: bits = 37 gives 37 % 36 = 1, "b", then 37 / 36 = 1, "b"
// again, then six times "a". Twelve is the limit because 36^12 still fits in 64 bits and 36^13
// does not.
std::string RandomCharacters() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  // 36^8 is below 2^42: eight characters take 42 of the 64 bits.
  static_assert(kRandomCharacters <= 12, "the characters come from one 64-bit value");
  std::uint64_t bits = RandomBits();
  std::string text;
  for (std::size_t i = 0; i < kRandomCharacters; ++i) {
    text += kAlphabet[bits % kAlphabet.size()];
    bits /= kAlphabet.size();
  }
  return text;
}

// When the path cannot be made absolute it is used as given, so the failure shows up later, when
// the folder is opened, as the usual creation error.
fs::path AbsoluteOf(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute;
}

[[noreturn]] void CannotCreate(const fs::path& path) {
  throw EFCreateError(CreateFileErrorMessage(text::Utf8FromPath(path)));
}

[[noreturn]] void CannotWrite() { throw EWriteError(kStreamWriteErrorMessage); }

#ifndef _WIN32
// A file or folder that could not be opened: for want of descriptors, or
// because of the place.
[[noreturn]] void CannotOpen(const fs::path& path) {
  if (errno == EMFILE || errno == ENFILE) throw ETooManyOpenFiles();
  CannotCreate(path);
}
#endif

// Whether two spellings name one folder, as far as the words go
// ("/a/b", "/a/b/", "/a/./b//").
bool SameFolder(const fs::path& a, const fs::path& b) {
  // Appending an empty component forces a trailing separator, so "/a/b" and "/a/b/" both become
  // "/a/b/". No disk access takes place: a symbolic link to the same folder counts as another
  // folder.
  return (a / "").lexically_normal() == (b / "").lexically_normal();
}

// A name that can stand for a file in a folder: not empty, no "." or "..".
bool IsFileName(const fs::path& leaf) { return !leaf.empty() && leaf != "." && leaf != ".."; }

}  // namespace

#ifdef _WIN32

std::size_t MaxFileNameBytes(const fs::path&) { return MAX_PATH - 5; }

namespace {

HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }

// Also false when the attributes cannot be read for another reason. Commit tolerates that, since
// its MoveFileExW step can replace a target as well.
bool Exists(const fs::path& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The temporary file is created hidden and short-lived; a rename keeps
// both attributes, so before it gets its name it becomes an ordinary file,
// or every new file would be hidden in Explorer and in the open dialogs.
// Should that fail the file is still whole, only hidden: not an error.
void MakeOrdinary(const fs::path& temporary) {
  const DWORD attributes = ::GetFileAttributesW(temporary.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  const DWORD ordinary = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY);
  if (ordinary != attributes)
    ::SetFileAttributesW(temporary.c_str(), ordinary != 0 ? ordinary : FILE_ATTRIBUTE_NORMAL);
}

// Whether an existing name stands for something other than a file on a
// disk (a device such as NUL or CON, a pipe). It is opened for no access,
// which reads and writes nothing.
bool IsDevice(const fs::path& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return true;
  HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool device = ::GetFileType(handle) != FILE_TYPE_DISK;
  ::CloseHandle(handle);
  return device;
}

}  // namespace

AtomicFile::AtomicFile(const fs::path& target, Sync sync) : target_(AbsoluteOf(target)), sync_(sync) {
  folder_ = target_.parent_path();
  if (!IsFileName(target_.filename())) CannotCreate(target_);
  const DWORD attributes = ::GetFileAttributesW(target_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0 ||
       IsDevice(target_, attributes))) {
    CannotCreate(target_);
  }
  OpenTemporary();
}

// Leaves target_ empty, which is how Commit recognises that there is nothing to replace and how
// OpenTemporary knows to name the folder in its error.
AtomicFile::AtomicFile(const InFolder& place, Sync sync) : sync_(sync) {
  folder_ = AbsoluteOf(place.folder);
  OpenTemporary();
}

void AtomicFile::OpenTemporary() {
  for (;;) {
    temporaryName_ = "~" + RandomCharacters() + ".tmp";
    const fs::path temporary = folder_ / temporaryName_;
    // CREATE_NEW refuses a name that exists, so another writer's file is not opened by accident.
    // The share mode of 0 keeps others from opening the file until the handle is closed.
    HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = handle;
      return;
    }
    // Only a name collision is worth another round with new characters. For other errors the name
    // is cleared first, since no file of ours stands behind it.
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) {
      temporaryName_.clear();
      CannotCreate(target_.empty() ? folder_ : target_);
    }
  }
}

AtomicFile::~AtomicFile() { Discard(); }

// The handle is closed before the delete because a file opened without sharing cannot be deleted
// while it is open. Resetting the members makes a second call, such as the destructor's after a
// failed Commit, do nothing.
void AtomicFile::Discard() noexcept {
  if (handle_ != nullptr) ::CloseHandle(AsHandle(handle_));
  handle_ = nullptr;
  if (!committed_ && !temporaryName_.empty()) ::DeleteFileW((folder_ / temporaryName_).c_str());
  temporaryName_.clear();
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) {
  if (failed_ || committed_) CannotWrite();
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits, so large spans go out in pieces of at most 1 GiB: 2.5 GiB takes
    // at least three rounds.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    // A successful call that wrote 0 bytes counts as a failure; otherwise the loop would not
    // advance.
    if (!::WriteFile(AsHandle(handle_), bytes.data(), piece, &written, nullptr) || written == 0) {
      failed_ = true;
      CannotWrite();
    }
    bytes = bytes.subspan(written);
  }
}

void AtomicFile::SyncWritten() {
  if (failed_ || committed_ || handle_ == nullptr) CannotWrite();
  if (sync_ == Sync::kEachFile && !::FlushFileBuffers(AsHandle(handle_))) {
    failed_ = true;
    CannotWrite();
  }
}

void AtomicFile::SyncIfOwn() {
  if (failed_) CannotWrite();
  // Without a file system sync of its own, every file is flushed here.
  if (!::FlushFileBuffers(AsHandle(handle_))) {
    failed_ = true;
    CannotWrite();
  }
  // The file must be closed before it can be renamed, as it was opened without sharing. The handle
  // is forgotten whatever the result, so that Discard does not close it twice.
  const bool closed = ::CloseHandle(AsHandle(handle_)) != 0;
  handle_ = nullptr;
  if (!closed) {
    failed_ = true;
    CannotWrite();
  }
}

void AtomicFile::Commit() {
  if (committed_) throw std::logic_error("AtomicFile committed twice");
  if (target_.empty()) throw std::logic_error("AtomicFile without a target");
  SyncIfOwn();
  const fs::path temporary = folder_ / temporaryName_;
  MakeOrdinary(temporary);
  bool placed = false;
  if (Exists(target_)) {
    placed = ::ReplaceFileW(target_.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                            nullptr, nullptr) != 0;
  }
  if (!placed) {
    placed = ::MoveFileExW(temporary.c_str(), target_.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!placed) {
    Discard();
    CannotCreate(target_);
  }
  committed_ = true;
}

bool AtomicFile::CommitIfFree(const fs::path& name) {
  if (committed_) throw std::logic_error("AtomicFile committed twice");
  const fs::path absolute = AbsoluteOf(name);
  if (!SameFolder(absolute.parent_path(), folder_))
    throw std::logic_error("AtomicFile: name in another folder");
  if (handle_ != nullptr) SyncIfOwn();
  MakeOrdinary(folder_ / temporaryName_);
  if (::MoveFileExW((folder_ / temporaryName_).c_str(), absolute.c_str(), MOVEFILE_WRITE_THROUGH)) {
    committed_ = true;
    return true;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  CannotCreate(absolute);
}

void AtomicFile::Withdraw(const fs::path& name) {
  if (committed_) ::DeleteFileW(AbsoluteOf(name).c_str());
}

void SyncFileSystemOf(const fs::path&) {
  // Each file is flushed as it is committed.
}

#else  // POSIX

std::size_t MaxFileNameBytes(const fs::path& folder) {
  // pathconf gives -1 on error or when there is no fixed limit; NAME_MAX stands in for both.
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

namespace {

// Opens the folder to work relative to it; a folder that may be searched
// but not read is still usable.
int OpenFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A descriptor opened with O_PATH needs no read permission and is enough for the calls that take
  // a folder descriptor, such as openat, linkat and renameat.
  if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// Gives an unnamed file a name; false with errno set when it cannot.
bool LinkUnnamed(int fd, int folderFd, const char* name) {
#ifdef O_TMPFILE
  if (::linkat(fd, "", folderFd, name, AT_EMPTY_PATH) == 0) return true;
  // Linux reports a missing privilege for AT_EMPTY_PATH as ENOENT. Other errors return at once
  // with errno untouched, above all EEXIST, by which the callers recognise a taken name.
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

// Continues after partial writes: if 4 of 10 bytes go out, the next round offers the remaining 6.
// An interrupted call is repeated, and a result of 0 ends the loop as a failure.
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
  const bool unnamed = canLinkUnnamed && !namedTemporaries;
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

// The unlink works relative to folderFd_, so it comes before the closes. An unnamed file needs no
// unlink: the kernel frees it when its last descriptor closes.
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
  // fdatasync may leave out metadata that is not needed to read the bytes back; the fsync in
  // SyncIfOwn covers the rest, including the mode.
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
  // A link, unlike a rename, does not replace an existing entry, so EEXIST reliably means that the
  // name is taken. Returning false keeps the descriptor and the temporary, and the caller can try
  // another name.
  const bool linked = temporaryName_.empty()
                          ? LinkUnnamed(fd_, folderFd_, leaf.c_str())
                          : ::linkat(folderFd_, temporaryName_.c_str(), folderFd_, leaf.c_str(), 0) == 0;
  if (!linked) {
    if (errno == EEXIST) return false;
    CannotCreate(absolute);
  }
  // A named temporary now has two entries for one file, and the temporary one is dropped. The
  // descriptors stay open after the commit, because Withdraw compares the file behind fd_ with
  // what the name holds.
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
  // If someone has replaced the entry since the claim, device and inode differ and the other file
  // is left alone. After Commit fd_ is closed, so Withdraw returns above.
  if (::fstat(fd_, &mine) == 0 && ::fstatat(folderFd_, leaf.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(mine, held)) {
    ::unlinkat(folderFd_, leaf.c_str(), 0);
  }
}

void SyncFileSystemOf(const fs::path& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0) CannotWrite();
#ifdef __linux__
  // The result is kept until the descriptor is closed, so that the error path does not leak it.
  const bool synced = ::syncfs(fd) == 0;
#else
  ::sync();
  const bool synced = true;
#endif
  ::close(fd);
  if (!synced) CannotWrite();
}

#endif

namespace detail {
void UseNamedTemporariesForTesting(bool named) { namedTemporaries = named; }
}  // namespace detail

void AtomicFile::Write(std::string_view bytes) {
  Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// If Write or Commit throws, the destructor of the local object discards the temporary file and
// the exception passes on to the caller.
void WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace telso::graphics
