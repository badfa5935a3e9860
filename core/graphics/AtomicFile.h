// Files that appear under their names only when they are complete.
//
// An AtomicFile writes into a temporary file in the target's folder: an
// unnamed one where the system has them (Linux O_TMPFILE), so that a crash
// or a kill leaves nothing behind, otherwise one with a short hidden name
// ("~" and eight random characters; a target name of any legal length still
// works). Only a complete file is put in place:
//
//   Commit()            replaces the target, or creates it; the old file
//                       stays as it was when anything fails;
//   CommitIfFree(name)  links the file under a name only if no directory
//                       entry (a dangling link included) holds that name;
//                       false when the name is taken, so that a caller can
//                       claim names against other processes.
//
// A file that is destroyed without a commit vanishes. The new file takes the
// mode of the regular file it replaces, or the usual mode for new files (0666
// less the umask). Symbolic links are never followed for a target: a link
// under the target's name is replaced by the file, not written through.
// Nothing but a regular file, or a link to one or to nowhere, is ever
// replaced: a folder, a device or a named pipe under the target's name (or
// at the end of its link) is refused, and none is opened.
//
// Durability: by default the bytes are forced to the device (fsync) before
// the file gets its name, and the folder after. With Sync::kByCaller the
// caller syncs many files at once (SyncFileSystemOf) before committing them.
//
// Errors carry the texts the user reads:
//   EFCreateError "Cannot create file %s" (the full path): the folder does
//     not exist or cannot take a file, the target is a folder, a device, a
//     named pipe or a read-only file, the name is too long, or the file
//     cannot be put in place;
//   EWriteError "Stream write error": the bytes or their sync failed (a full
//     device);
//   ETooManyOpenFiles "Too many open files": the process or the system has
//     no file descriptor left for the file or its folder. Nothing is wrong
//     with the place then, so it is not an EFCreateError; a caller may try
//     again once it has closed files.
// On Windows the temporary file has a name always and is hidden while it is
// written; it becomes an ordinary file (neither hidden nor temporary) before
// it replaces the target through ReplaceFileW / MoveFileExW, with the paths
// as UTF-16.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace telso::graphics {

inline constexpr const char* kTooManyOpenFilesMessage = "Too many open files";

class ETooManyOpenFiles : public std::runtime_error {
 public:
  ETooManyOpenFiles() : std::runtime_error(kTooManyOpenFilesMessage) {}
};

class AtomicFile {
 public:
  enum class Sync { kEachFile, kByCaller };

  // Opens the temporary file for `target` (made absolute) in its folder.
  explicit AtomicFile(const std::filesystem::path& target, Sync sync = Sync::kEachFile);
  // A file that will only be linked under free names (CommitIfFree) in
  // `folder`; it replaces nothing. The error of a folder that cannot take a
  // file names the folder.
  struct InFolder {
    std::filesystem::path folder;
  };
  AtomicFile(const InFolder& place, Sync sync);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::filesystem::path& Target() const { return target_; }

  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view bytes);
  // Forces the bytes written so far to the device (a file that syncs by
  // itself; nothing for Sync::kByCaller), so that the sync of Commit has only
  // what comes after them left to wait for. Throws EWriteError when that
  // fails; the file can then no longer be committed.
  void SyncWritten();

  void Commit();
  // `name` must lie in the target's folder.
  bool CommitIfFree(const std::filesystem::path& name);
  // Removes `name` again if it still holds this file (a claim given back);
  // the object is spent then.
  void Withdraw(const std::filesystem::path& name);

 private:
  void OpenTemporary();
  void SyncIfOwn();
  void Discard() noexcept;

  std::filesystem::path target_;
  std::filesystem::path folder_;
  Sync sync_;
  bool failed_ = false;
  bool committed_ = false;
  std::string temporaryName_;  // empty for an unnamed file
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int folderFd_ = -1;
  int fd_ = -1;
  unsigned keptMode_ = 0;
  bool keepMode_ = false;
#endif
};

// The whole file in one piece: AtomicFile(path), Write(bytes), Commit().
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Forces everything written so far on the file system that holds `folder`
// to the device, once for many files (syncfs where the system has it).
// Throws EWriteError "Stream write error" when that fails.
void SyncFileSystemOf(const std::filesystem::path& folder);

// The longest file name (one path component, in bytes) the folder's file
// system takes.
std::size_t MaxFileNameBytes(const std::filesystem::path& folder);

namespace detail {
// Files opened while set get a short temporary name, as on systems without
// unnamed files (tests of that path).
void UseNamedTemporariesForTesting(bool named);
}  // namespace detail

}  // namespace telso::graphics
