// The texts of the file errors that every part of the program reports where
// a file is read or written, exactly as the user reads them (UTF-8). The
// path follows as the caller shows it (the full path, or the name as given).
#pragma once

#include <string>
#include <string_view>

namespace telso::text {

// A file to be read cannot be opened or read: "Cannot open file <path>".
inline std::string CannotOpenFileMessage(std::string_view path) {
  return std::string("Cannot open file ").append(path);
}

// A file to be written cannot be created: "Cannot create file <path>".
inline std::string CannotCreateFileMessage(std::string_view path) {
  return std::string("Cannot create file ").append(path);
}

// Bytes could not be written to a file or a stream.
inline constexpr const char* kStreamWriteErrorMessage = "Stream write error";

}  // namespace telso::text
