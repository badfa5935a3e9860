// File names and command-line arguments as UTF-8 text.
//
// Messages and the command line carry file names as UTF-8. On POSIX systems
// a path is its bytes, so both conversions keep the bytes as they are; on
// Windows a path is UTF-16 and the conversions go through UTF-8 (never the
// ANSI code page, which cannot hold every name). On Windows a text that is
// not UTF-8, or a name that is not UTF-16, throws
// std::filesystem::filesystem_error.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telso::text {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// The program's arguments as UTF-8: on POSIX systems argv itself; on Windows
// read again from the wide command line, since argv holds them in the ANSI
// code page, which turns letters outside it into "?". argc() and argv() are
// in the form main() takes; they stay valid as long as this object.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;  // into texts_, then a null pointer
};

}  // namespace telso::text
