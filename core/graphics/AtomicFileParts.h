// What the two system halves of AtomicFile share: the random part of a
// temporary name, the error throws and the checks on names
// (AtomicFile.cpp), used by AtomicFilePosix.cpp and AtomicFileWindows.cpp.
// Not for use outside them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace telso::graphics::detail {

// Short enough that a target name of any legal length still leaves room
// in the folder's path, random enough that two writers never pick the same.
inline constexpr std::size_t kRandomCharacters = 8;

// Whether files opened now get a short temporary name even where the
// system has unnamed ones (UseNamedTemporariesForTesting).
bool NamedTemporaries();

// kRandomCharacters letters and digits for a temporary file's name.
std::string RandomCharacters();

// The path made absolute, or the path itself when that fails.
std::filesystem::path AbsoluteOf(const std::filesystem::path& path);

// EFCreateError "Cannot create file %s" with the path.
[[noreturn]] void CannotCreate(const std::filesystem::path& path);

// EWriteError "Stream write error".
[[noreturn]] void CannotWrite();

// Whether two spellings name one folder, as far as the words go
// ("/a/b", "/a/b/", "/a/./b//").
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// A name that can stand for a file in a folder: not empty, no "." or "..".
bool IsFileName(const std::filesystem::path& leaf);

}  // namespace telso::graphics::detail
