// AtomicFile on Windows: a hidden temporary file with a name, put in place
// through ReplaceFileW / MoveFileExW, the paths as UTF-16.
#include "core/graphics/AtomicFile.h"

#include "core/graphics/AtomicFileParts.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace telso::graphics {

namespace fs = std::filesystem;

using detail::AbsoluteOf;
using detail::CannotCreate;
using detail::CannotWrite;
using detail::IsFileName;
using detail::RandomCharacters;
using detail::SameFolder;

std::size_t MaxFileNameBytes(const fs::path&) { return MAX_PATH - 5; }

namespace {

HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }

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

AtomicFile::AtomicFile(const InFolder& place, Sync sync) : sync_(sync) {
  folder_ = AbsoluteOf(place.folder);
  OpenTemporary();
}

void AtomicFile::OpenTemporary() {
  for (;;) {
    temporaryName_ = "~" + RandomCharacters() + ".tmp";
    const fs::path temporary = folder_ / temporaryName_;
    HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = handle;
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) {
      temporaryName_.clear();
      CannotCreate(target_.empty() ? folder_ : target_);
    }
  }
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() noexcept {
  if (handle_ != nullptr) ::CloseHandle(AsHandle(handle_));
  handle_ = nullptr;
  if (!committed_ && !temporaryName_.empty()) ::DeleteFileW((folder_ / temporaryName_).c_str());
  temporaryName_.clear();
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) {
  if (failed_ || committed_) CannotWrite();
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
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

}  // namespace telso::graphics
